/*
 * Maps layer names to their numbers with a linear search over a small compile-time table.
 */
#include "engine/core/Layers.h"

#include <array>
#include <utility>

namespace engine {

// The match is exact and case sensitive: "Water" gives 4, while "water" gives -1. Test for -1
// before using the result as a shift count.
int LayerMask::NameToLayer(std::string_view name) {
  // The size is written out, so adding a row means raising the 9 as well, or the table will not
  // compile.
  static constexpr std::array<std::pair<int, std::string_view>, 9> kNames{{{kDefault, "Default"},
                                                                           {1, "TransparentFX"},
                                                                           {kIgnoreRaycast, "Ignore Raycast"},
                                                                           {kWater, "Water"},
                                                                           {kUI, "UI"},
                                                                           {kVehicle, "Vehicle"},
                                                                           {kWheel, "Wheel"},
                                                                           {kDriver, "Driver"},
                                                                           {kDriverSeat, "DriverSeat"}}};
  for (auto& [layer, n] : kNames)
    if (n == name) return layer;
  return -1;
}

}  // namespace engine
