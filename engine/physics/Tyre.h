#pragma once

namespace engine {

// Tyre force against slip: rises to the extremum, falls to the asymptote, flat beyond. Values are
// multiples of the wheel's load (value × stiffness is the friction coefficient μ).
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.75f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;  // μ at |slip|, stiffness included
};

// One grounded tyre over one substep, in its contact's frame: the contact's velocity over the ground
// along the tyre's heading and to its right, the load pressing it down and the wheel's own state.
struct TyreInput {
  float forwardSpeed = 0;   // m/s
  float sidewaysSpeed = 0;  // m/s, positive to the right
  float load = 0;           // N, the suspension force
  float spin = 0;           // rad/s, the wheel's angular velocity
  float radius = 0.5f;      // m
  float inertia = 1;        // kg·m²
  float motorTorque = 0;    // N·m
  float brakeTorque = 0;    // N·m, ≥ 0
  float dampingRate = 0;    // N·m·s
  // The mass an impulse along each direction meets at the contact, kg: what the rows that hold a slow
  // or braked wheel still push against.
  float forwardMass = 0;
  float sidewaysMass = 0;
  float dt = 0;  // s, the substep
};

struct TyreResult {
  float spin = 0;             // rad/s, the wheel's angular velocity after the substep
  float forwardImpulse = 0;   // N·s along the heading, on the vehicle
  float sidewaysImpulse = 0;  // N·s to the right, on the vehicle
  float forwardSlip = 0;      // as WheelHit reports it: positive when braking
  float sidewaysSlip = 0;     // lateral over forward speed, positive to the right
};

// The wheel's spin (implicit in the road torque) and the tyre's impulses within the friction ellipse.
// Below walking pace, and for a wheel the brake holds still, grip comes from velocity rows bounded by
// μ × load instead of the slip curves.
TyreResult SolveTyre(const TyreInput& in, const WheelFrictionCurve& forward,
                     const WheelFrictionCurve& sideways);

}  // namespace engine
