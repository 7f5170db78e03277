#pragma once
#include <string_view>

namespace engine {

// The project's named layers. Ray casts skip layer 2 by default; the vehicle's body and its wheel
// colliders sit on their own layers so the wheels' ground probes can leave the vehicle out.
struct LayerMask {
  static constexpr int kDefault = 0, kIgnoreRaycast = 2, kWater = 4, kUI = 5, kVehicle = 8, kWheel = 9;
  // A seated driver's parts, and the seat and floor they slump on once freed (which meet nothing else).
  static constexpr int kDriver = 10, kDriverSeat = 11;

  // -1 for a name the project does not define.
  static int NameToLayer(std::string_view name);
};

}  // namespace engine
