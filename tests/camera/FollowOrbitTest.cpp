/*
 * Runs the two camera components against a plain target and checks the pose each one reaches. The
 * follow camera gets ten seconds to settle, while the orbit camera is driven by a scripted drag
 * that an InputSystem plays back frame by frame. Both expected poses are computed from the
 * target's position and rotation, or from the angles of the drag.
 */
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "game/camera/MouseOrbit.h"
#include "game/camera/SmoothFollow.h"
#include "tests/camera/CameraFixture.h"

using namespace engine;

namespace {

class FollowOrbit : public CameraWorld {};

TEST_F(FollowOrbit, SmoothFollowSettlesBehindAndAboveTheTargetLookingAtIt) {
  GameObject* target = Make("Target", {2, 1, 3});
  target->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +X
  GameObject* camera = Make("Camera", {0, 0, -10});
  auto* follow = camera->AddComponent<SmoothFollow>();
  follow->target = target->transform();
  follow->distance = 8, follow->height = 4;
  Seconds(10);
  Vector3 p = camera->transform()->position();
  // Yaw 90 points the target along +X, so 8 behind is x = -6 and 4 above is y = 5.
  EXPECT_THAT(p, Near(Vector3(2 - 8, 1 + 4, 3)));
  EXPECT_THAT(camera->transform()->forward(), Near((target->transform()->position() - p).Normalized()));
}

TEST_F(FollowOrbit, MouseOrbitTurnsByTheDragWhileHeldAndKeepsThePitchWithinItsLimits) {
  GameObject* target = Make("Target", {0, 1, 0});
  GameObject* camera = Make("Camera");
  auto* orbit = camera->AddComponent<MouseOrbit>();
  orbit->target = target->transform();
  // 250 px right at 250° per 500 px: 125° of yaw. 500 px up at 120° per 500 px would pitch to -120°,
  // past the -20° limit. The move after the release turns nothing.
  std::string error;
  auto script = ScriptSource::Parse(
      "0.0 pointer move 100 100\n0.0 pointer down\n0.1 pointer move 350 100\n0.2 pointer move 350 600\n"
      "0.3 pointer up\n0.4 pointer move 0 0\n",
      "drag", &error);
  ASSERT_TRUE(script) << error;
  InputSystem input(engine, std::move(script));
  // Forty frames last about 0.67 s, which is past the final scripted move at 0.4 s.
  for (int i = 0; i < 40; ++i) input.Frame(1.0 / 60);
  Quaternion r = Quaternion::Euler(-20, 125, 0);
  EXPECT_THAT(camera->transform()->position(), Near(r * Vector3(0, 0, -10) + Vector3(0, 1, 0)));
  EXPECT_THAT(camera->transform()->forward(), Near(r * Vector3::forward()));
}

}  // namespace
