#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

TEST(Math, EulerRoundTrip) {
  Vector3 e = Quaternion::Euler(30, 45, 60).eulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
}
