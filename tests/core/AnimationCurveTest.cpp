#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/AnimationCurve.h"

using namespace engine;

namespace {

// Engine torque over speed, as the vehicle code builds it.
AnimationCurve TorqueTable() {
  AnimationCurve c;
  c.AddKey(0, 400);
  c.AddKey(60, 600);
  c.AddKey(120, 200);
  return c;
}

}  // namespace

TEST(AnimationCurve, EmptyAndSingleKey) {
  AnimationCurve empty;
  EXPECT_EQ(empty.length(), 0);
  for (float t : {-1.0f, 0.0f, 5.0f}) EXPECT_EQ(empty.Evaluate(t), 0.0f);

  AnimationCurve one{{3, 7, 100, -100}};
  for (float t : {-1.0f, 3.0f, 3.5f, 50.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << "t " << t;
}

TEST(AnimationCurve, ExactAtKeysAndClampedOutside) {
  AnimationCurve torque = TorqueTable();
  AnimationCurve tangents{{-2, 1, 0, 3}, {0.5f, -4, 8, -1}, {4, 2, 0.25f, 9}};
  for (const AnimationCurve* c : {&torque, &tangents}) {
    for (const Keyframe& k : c->keys()) EXPECT_EQ(c->Evaluate(k.time), k.value) << "key at " << k.time;
    const Keyframe &first = c->keys().front(), &last = c->keys().back();
    for (float before : {first.time - 0.001f, first.time - 1000.0f, -std::numeric_limits<float>::infinity()})
      EXPECT_EQ(c->Evaluate(before), first.value) << "t " << before;
    for (float after : {last.time + 0.001f, last.time + 1000.0f, std::numeric_limits<float>::infinity()})
      EXPECT_EQ(c->Evaluate(after), last.value) << "t " << after;
    EXPECT_EQ(c->Evaluate(std::numeric_limits<float>::quiet_NaN()), first.value);
  }
}

TEST(AnimationCurve, LinearKeysInterpolateLinearly) {
  AnimationCurve line = AnimationCurve::Linear(10, 400, 70, 700);
  for (float t = 10.0f; t <= 70.0f; t += 2.5f)
    EXPECT_NEAR(line.Evaluate(t), 400.0f + (t - 10.0f) * 5.0f, 1e-3f);
  EXPECT_EQ(line.Evaluate(0), 400.0f);
  EXPECT_EQ(line.Evaluate(100), 700.0f);

  AnimationCurve backwards = AnimationCurve::Linear(70, 700, 10, 400);
  EXPECT_NEAR(backwards.Evaluate(40), 550.0f, 1e-3f);

  AnimationCurve flat = AnimationCurve::Constant(0, 5, 3);
  for (float t : {-1.0f, 0.0f, 2.2f, 5.0f, 9.0f}) EXPECT_EQ(flat.Evaluate(t), 3.0f);
}

TEST(AnimationCurve, HermiteSegmentMatchesTheCubicItWasBuiltFrom) {
  // f(t) = t³ - 2t² + 3, f'(t) = 3t² - 4t: a Hermite segment with f's values and slopes is f itself.
  auto f = [](float t) { return t * t * t - 2 * t * t + 3; };
  auto df = [](float t) { return 3 * t * t - 4 * t; };
  // The tangents that do not touch the segment are set wild to catch in/out being swapped.
  AnimationCurve c{{1, f(1), 99, df(1)}, {3, f(3), df(3), -99}};
  for (float t : {1.25f, 1.5f, 2.0f, 2.5f, 2.9f}) EXPECT_NEAR(c.Evaluate(t), f(t), 1e-4f) << "t " << t;

  // Zero tangents ease in and out: the midpoint is the average, the quarter point is not linear.
  AnimationCurve eased{{0, 0}, {4, 8}};
  EXPECT_NEAR(eased.Evaluate(2), 4.0f, 1e-5f);
  EXPECT_NEAR(eased.Evaluate(1), 8.0f * 0.15625f, 1e-5f);
}

TEST(AnimationCurve, InfiniteTangentSteps) {
  float inf = std::numeric_limits<float>::infinity();
  AnimationCurve gears{{0, 1, 0, inf}, {10, 2, inf, inf}, {20, 3, inf, 0}};
  EXPECT_EQ(gears.Evaluate(9.99f), 1.0f);
  EXPECT_EQ(gears.Evaluate(10), 2.0f);
  EXPECT_EQ(gears.Evaluate(15), 2.0f);
  EXPECT_EQ(gears.Evaluate(20), 3.0f);
}

TEST(AnimationCurve, AddKeyInAnyOrderKeepsTimeOrder) {
  AnimationCurve sorted = TorqueTable();
  AnimationCurve shuffled;
  EXPECT_EQ(shuffled.AddKey(120, 200), 0);
  EXPECT_EQ(shuffled.AddKey(0, 400), 0);
  EXPECT_EQ(shuffled.AddKey(60, 600), 1);
  ASSERT_EQ(shuffled.length(), 3);
  EXPECT_EQ(shuffled[0].time, 0.0f);
  EXPECT_EQ(shuffled[1].time, 60.0f);
  EXPECT_EQ(shuffled[2].time, 120.0f);
  for (float t = -10.0f; t <= 130.0f; t += 3.7f)
    EXPECT_EQ(shuffled.Evaluate(t), sorted.Evaluate(t)) << "t " << t;

  // A key at an existing time replaces it rather than making a zero-width segment.
  EXPECT_EQ(shuffled.AddKey(60, 500), 1);
  EXPECT_EQ(shuffled.length(), 3);
  EXPECT_EQ(shuffled.Evaluate(60), 500.0f);
  EXPECT_TRUE(std::isfinite(shuffled.Evaluate(59.999f)));
}
