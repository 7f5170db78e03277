#pragma once
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

// Radial: the stick's direction is kept and the travel past the dead zone is stretched back to 0..1,
// so there is no jump at its edge.
inline Vector2 StickDeadZone(Vector2 raw, float deadZone) {
  float m = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  if (m <= deadZone || m == 0) return Vector2();
  float scaled = Mathf::Clamp01((m - deadZone) / (1 - deadZone));
  return Vector2(raw.x / m * scaled, raw.y / m * scaled);
}

inline float TriggerDeadZone(float raw, float deadZone) {
  return raw <= deadZone ? 0.0f : Mathf::Clamp01((raw - deadZone) / (1 - deadZone));
}

}  // namespace engine
