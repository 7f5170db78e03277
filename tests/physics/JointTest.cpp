/*
 * Checks joints by what they do to the bodies they hold: breaking under load, stopping at limits,
 * letting go when disabled, and keeping two bodies in one relative pose. Where no connected body
 * is set, the joint ties its body to the world.
 */
#include "PhysicsFixture.h"

using namespace engine;

// A 10 kg weight hangs from the world on a locked configurable joint: it pulls with m·g.
TEST_F(PhysicsTest, ConfigurableJointBreaksAboveItsForceAtAnyStep) {
  // The weight pulls with 10 * 9.81 = 98.1 N. A limit of 0.9 times that, 88.3 N, must give way,
  // and one of 1 / 0.9, 109 N, must hold, at both step lengths.
  struct Case {
    float dt;
    float ofWeight;
    bool breaks;
  } cases[] = {{0.02f, 0.9f, true}, {0.02f, 1 / 0.9f, false}, {0.01f, 0.9f, true}, {0.01f, 1 / 0.9f, false}};
  for (const Case& c : cases) {
    Rigidbody* weight = Box({0, 5, 0}, 10);
    auto* joint = weight->gameObject()->AddComponent<ConfigurableJoint>();
    joint->anchor = {0, 0.5f, 0};
    for (auto* m : {&joint->xMotion, &joint->yMotion, &joint->zMotion, &joint->angularXMotion,
                    &joint->angularYMotion, &joint->angularZMotion})
      *m = ConfigurableJointMotion::Locked;
    joint->breakForce = 10 * 9.81f * c.ofWeight;
    // The Ref turns empty when the joint is destroyed, which is how a break shows; the raw pointer
    // could not tell.
    Ref<ConfigurableJoint> held = joint;
    Steps(static_cast<int>(1.0f / c.dt), c.dt);
    EXPECT_EQ(!held, c.breaks) << c.dt << " × " << c.ofWeight;
    if (c.breaks) {
      EXPECT_LT(weight->transform()->position().y, 4.0f);
    } else {
      EXPECT_NEAR(weight->transform()->position().y, 5, 0.01f);
    }
    Destroy(weight->gameObject());
    Steps(1, c.dt);
  }
}

TEST_F(PhysicsTest, HingeLimitsHoldAndRemovalFreesAtOnce) {
  // A bar hinged at its left end about Z, released horizontal: it swings down until the limit.
  Rigidbody* bar = Box({1, 5, 0}, 5, {2, 0.2f, 0.2f});
  auto* hinge = bar->gameObject()->AddComponent<HingeJoint>();
  // The anchor is in the bar's own space: one unit left of its centre at x 1, so the pivot is at
  // {0, 5, 0} in the world.
  hinge->anchor = {-1, 0, 0};
  hinge->axis = {0, 0, 1};
  hinge->useLimits = true;
  hinge->limits = {-30, 30, 0};
  float lowest = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    // Keeps the deepest angle seen, since a swing past the limit that springs back would not show
    // in the final angle. Downward is negative about +Z.
    lowest = std::min(lowest, hinge->angle());
  }
  EXPECT_NEAR(hinge->angle(), -30, 2);
  EXPECT_GT(lowest, -33);
  Vector3 end = bar->transform()->TransformPoint({-1, 0, 0});
  EXPECT_NEAR(end.x, 0, 0.02f);
  EXPECT_NEAR(end.y, 5, 0.02f);

  hinge->SetEnabled(false);
  Steps(10);
  // Ten steps of free fall drop the end by about 0.216 m, to 4.784, just below the bound, so the
  // hinge must let go in the first step.
  EXPECT_LT(bar->transform()->TransformPoint({-1, 0, 0}).y, 4.8f);
}

TEST_F(PhysicsTest, FixedJointCarriesItsBodyAlong) {
  Rigidbody* carrier = Box({0, 5, 0}, 10);
  carrier->useGravity = false;
  Rigidbody* load = Box({0, 3, 0}, 1);
  load->useGravity = false;
  load->gameObject()->AddComponent<FixedJoint>()->connectedBody = carrier;
  Steps(1);
  carrier->SetVelocity({2, 0, 0});
  Steps(50);
  // The pair turns as one piece under the off-centre push, keeping its relative pose.
  Vector3 offset = load->transform()->position() - carrier->transform()->position();
  // Turning the world offset back by the carrier's rotation gives the load's place in the
  // carrier's frame, which must still be {0, -2} however far the pair has turned.
  Vector3 local = Quaternion::Inverse(carrier->transform()->rotation()) * offset;
  EXPECT_NEAR(local.x, 0, 0.02f);
  EXPECT_NEAR(local.y, -2, 0.02f);
  EXPECT_LT(Quaternion::Angle(carrier->transform()->rotation(), load->transform()->rotation()), 1.0f);
  // Proves that the pair did turn; otherwise the checks above would pass without testing the
  // rotation.
  EXPECT_GT(Quaternion::Angle(carrier->transform()->rotation(), Quaternion::identity()), 5.0f);
}
