#include <gtest/gtest.h>

#include "engine/physics/Tyre.h"

using namespace engine;

// One tyre, one 0.01 s substep, 1000 N load, radius 0.5 m, inertia 2 kg·m², 400 kg against each row.
// Forward curve: μ rises linearly to 1 at slip 0.4, falls to 0.75 at 0.8. Sideways: rises to 1 × 1.5 at
// slip 0.25. Slip is (spin × radius − forward speed) / max(|forward speed|, 1). Where the motor torque
// equals the road torque (force × radius) the spin holds, so the expected force comes from the curve
// alone; expected impulses are force × 0.01 s.
TEST(TyreTest, SlipForcesAndLimits) {
  const WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.75f, 1.0f};
  const WheelFrictionCurve sideways{0.25f, 1.0f, 0.5f, 0.75f, 1.5f};
  struct Case {
    const char* name;
    float vx, vy, spin, motor, brake, load;
    float spinAfter, jx, jy, forwardSlip, sidewaysSlip;
  };
  const Case cases[] = {
      // Rolling at ground speed: no slip, no force, the spin holds.
      {"free rolling", 10, 0, 20, 0, 0, 1000, 20, 0, 0, 0, 0},
      // Standing under load with nothing moving: nothing to resist.
      {"static load", 0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0},
      // Slip 0.2, half the extremum: μ 0.5, 500 N forward; driving reads as negative slip.
      {"driven, pure longitudinal", 10, 0, 24, 250, 0, 1000, 24, 5, 0, -0.2f, 0},
      // Past the extremum: slip 0.6 is halfway down, μ 0.875; slip 1 is beyond the asymptote, μ 0.75.
      {"falling part of the curve", 10, 0, 32, 437.5f, 0, 1000, 32, 8.75f, 0, -0.6f, 0},
      {"beyond the asymptote", 10, 0, 40, 375, 0, 1000, 40, 7.5f, 0, -1, 0},
      // Motor torque on a wheel without slip: the road's torque is taken at the end of the substep,
      // linearised by the curve's slope to the extremum (2500 N per unit slip, so k = 2500 × 0.5² / 10 =
      // 62.5 N·m·s), and the spin rises by h × T / (I + h k) = 10 / 2.625; slip 0.1905 gives μ 0.476.
      {"motor torque spins up", 10, 0, 20, 1000, 0, 1000, 23.809524f, 4.7619048f, 0, -0.19047619f, 0},
      // Side slip 0.1 of 0.25: μ 0.4 × 1.5 = 0.6, 600 N against the slide.
      {"pure lateral", 10, 1, 20, 0, 0, 1000, 20, 0, -6, 0, 0.1f},
      // 5 and 6 N·s: (5/10)² + (6/15)² < 1, inside the ellipse, untouched.
      {"combined inside the ellipse", 10, 1, 24, 250, 0, 1000, 24, 5, -6, -0.2f, 0.1f},
      // Both at their peaks (10 and 15 N·s): the ellipse scales the pair by 1/√2.
      {"combined beyond the ellipse", 10, 2.5f, 28, 500, 0, 1000, 28, 7.0710678f, -10.606602f, -0.4f, 0.25f},
      // The brake holds the wheel at 10 m/s: it slides, the row bounded by sliding μ 0.75 × load.
      {"locked wheel sliding", 10, 0, 0, 0, 5000, 1000, 0, -7.5f, 0, 1, 0},
      // A rolling wheel the brake stops within the substep stops; it never turns backwards.
      {"brake stops, never reverses", 0.25f, 0, 0.5f, 0, 5000, 1000, 0, -7.5f, 0, 0.25f, 0},
      // From rest the motor would turn the wheel 0.75 rad/s (6.1875 / 8.25, k = 625 at the slip floor),
      // the brake takes 0.5 of it; what is left is under one substep's braking, so the wheel stays put.
      {"braked wheel stays at rest", 0, 0, 0, 618.75f, 100, 1000, 0, 0, 0, 0, 0},
      // Held at rest creeping 2 and 1 cm/s: the rows take out the whole creep (velocity × mass).
      {"held at rest", 0.02f, 0.01f, 0, 0, 5000, 1000, 0, -8, -4, 0.02f, 0.01f},
      // Sliding sideways at 5 cm/s would need 20 N·s; static grip gives at most 1.5 × 1000 N × 0.01 s.
      {"held at rest, grip limit", 0, 0.05f, 0, 0, 5000, 1000, 0, 0, -15, 0, 0.05f},
      // No load, no grip: the motor spins the wheel up as torque over inertia, 100 × 0.01 / 2.
      {"zero load", 0, 0.5f, 0, 100, 0, 0, 0.5f, 0, 0, -0.25f, 0.5f},
  };
  for (const Case& c : cases) {
    TyreInput in;
    in.forwardSpeed = c.vx;
    in.sidewaysSpeed = c.vy;
    in.load = c.load;
    in.spin = c.spin;
    in.radius = 0.5f;
    in.inertia = 2;
    in.motorTorque = c.motor;
    in.brakeTorque = c.brake;
    in.forwardMass = in.sidewaysMass = 400;
    in.dt = 0.01f;
    TyreResult r = SolveTyre(in, forward, sideways);
    EXPECT_NEAR(r.spin, c.spinAfter, 1e-3f) << c.name;
    EXPECT_NEAR(r.forwardImpulse, c.jx, 1e-3f) << c.name;
    EXPECT_NEAR(r.sidewaysImpulse, c.jy, 1e-3f) << c.name;
    EXPECT_NEAR(r.forwardSlip, c.forwardSlip, 1e-4f) << c.name;
    EXPECT_NEAR(r.sidewaysSlip, c.sidewaysSlip, 1e-4f) << c.name;
  }
}
