/*
 * Turns slip of either sign into a friction coefficient by a three-piece curve; with the header's
 * defaults, slip 0.2 gives 0.5 and 0.6 gives 0.875.
 */
#include "engine/physics/Tyre.h"

#include <cmath>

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

}  // namespace engine
