#include "engine/physics/Tyre.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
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

namespace {
// Below this forward speed tyre slip is meaningless; grip comes from bounded velocity rows instead.
constexpr float kLowSpeed = 1.0f;
constexpr float kSlipFloor = 1.0f;  // m/s, keeps slip ratios finite near rest

// The wheel's spin after the substep, implicit in the road torque: linearised by the curve's secant so it
// never overshoots.
float NextSpin(const TyreInput& in, const WheelFrictionCurve& fc, float denom) {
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
void ClampToEllipse(float& jx, float& jy, float ex, float ey) {
  if (!(ex > 0 && ey > 0)) return;
  float e = (jx / ex) * (jx / ex) + (jy / ey) * (jy / ey);
  if (e > 1) {
    float f = 1 / std::sqrt(e);
    jx *= f;
    jy *= f;
  }
}
}  // namespace

TyreResult SolveTyre(const TyreInput& in, const WheelFrictionCurve& fc, const WheelFrictionCurve& sc) {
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
