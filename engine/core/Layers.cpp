#include "engine/core/Layers.h"

#include <array>
#include <utility>

namespace engine {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 7> kNames{
    {{LayerMask::kDefault, "Default"},
     {1, "TransparentFX"},
     {LayerMask::kIgnoreRaycast, "Ignore Raycast"},
     {LayerMask::kWater, "Water"},
     {LayerMask::kUI, "UI"},
     {LayerMask::kVehicle, "Vehicle"},
     {LayerMask::kWheel, "Wheel"}}};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (auto& [layer, n] : kNames)
    if (n == name) return layer;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  for (auto& [l, n] : kNames)
    if (l == layer) return std::string(n);
  return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}

}  // namespace engine
