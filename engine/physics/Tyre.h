#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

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

inline float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::fabs(slip);
  float v;
  if (s <= extremumSlip) {
    v = extremumSlip > 0 ? extremumValue * s / extremumSlip : extremumValue;
  } else if (s < asymptoteSlip) {
    float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    v = extremumValue + (asymptoteValue - extremumValue) * t;
  } else {
    v = asymptoteValue;
  }
  return v * stiffness;
}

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

namespace tyre_detail {
// Below this forward speed tyre slip is meaningless; grip comes from bounded velocity rows instead.
inline constexpr float kLowSpeed = 1.0f;
inline constexpr float kSlipFloor = 1.0f;  // m/s, keeps slip ratios finite near rest

// The wheel's spin after the substep, implicit in the road torque: linearised by the curve's secant so it
// never overshoots.
inline float NextSpin(const TyreInput& in, const WheelFrictionCurve& fc, float denom) {
  float h = in.dt, R = in.radius, inertia = in.inertia, load = in.load;
  float om = in.spin;
  float slip = (om * R - in.forwardSpeed) / denom;
  float fx0 = Mathf::Sign(slip) * fc.Evaluate(slip) * load;
  float secant = fc.extremumSlip > 0 ? fc.extremumValue * fc.stiffness / fc.extremumSlip * load : 0;
  if (std::fabs(slip) > 1e-4f) secant = std::fabs(fx0 / slip);
  float k = secant * R * R / denom;
  float omNew =
      om + h * (in.motorTorque - fx0 * R - in.dampingRate * om) / (inertia + h * (k + in.dampingRate));
  omNew = Mathf::MoveTowards(omNew, 0, h * in.brakeTorque / inertia);
  // A braked wheel that stands still stays still.
  if (in.brakeTorque > 0 && om == 0 && std::fabs(omNew) < h * in.brakeTorque / inertia) omNew = 0;
  return omNew;
}

// Scales the impulse pair back onto the friction ellipse of half-axes ex, ey where it lies outside.
inline void ClampToEllipse(float& jx, float& jy, float ex, float ey) {
  if (!(ex > 0 && ey > 0)) return;
  float e = (jx / ex) * (jx / ex) + (jy / ey) * (jy / ey);
  if (e > 1) {
    float f = 1 / std::sqrt(e);
    jx *= f;
    jy *= f;
  }
}
}  // namespace tyre_detail

// The wheel's spin (implicit in the road torque) and the tyre's impulses within the friction ellipse.
// Below walking pace, and for a wheel the brake holds still, grip comes from velocity rows bounded by
// μ × load instead of the slip curves.
// Always inlined: the wheel step calls it for every wheel and substep on a chain where each wheel waits
// for the push of the one before, and a call would pass its values through memory both ways.
[[gnu::always_inline]] inline TyreResult SolveTyre(const TyreInput& in, const WheelFrictionCurve& fc,
                                                   const WheelFrictionCurve& sc) {
  using namespace tyre_detail;
  float h = in.dt, R = in.radius, load = in.load;
  float vx = in.forwardSpeed, vy = in.sidewaysSpeed;
  float denom = std::max(std::fabs(vx), kSlipFloor);
  float muX = fc.extremumValue * fc.stiffness, muY = sc.extremumValue * sc.stiffness;
  float omNew = NextSpin(in, fc, denom);
  float slip = (omNew * R - vx) / denom;
  float Fx = Mathf::Sign(slip) * fc.Evaluate(slip) * load;
  float sideSlip = vy / denom;
  float Fy = -Mathf::Sign(sideSlip) * sc.Evaluate(sideSlip) * load;
  bool locked = in.brakeTorque > 0 && omNew == 0;
  float jx = Fx * h, jy = Fy * h;
  if (locked) {
    // A held wheel: a velocity row bounded by μ × load (static grip at rest, sliding above).
    float mu = std::fabs(vx) < 0.1f ? muX : fc.Evaluate(1.0f);
    float bound = std::min(mu * load, in.brakeTorque / R) * h;
    jx = Mathf::Clamp(-vx * in.forwardMass, -bound, bound);
  }
  if (std::fabs(vx) < kLowSpeed) {
    float bound = muY * load * h;
    jy = Mathf::Clamp(-vy * in.sidewaysMass, -bound, bound);
  }
  ClampToEllipse(jx, jy, muX * load * h, muY * load * h);
  return {omNew, jx, jy, -slip, sideSlip};
}

}  // namespace engine
