#include "game/vehicle/WheelGround.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Terrain.h"

namespace wheel_ground {

float LayerGrip(std::string_view layerTexture) {
  size_t slash = layerTexture.find_last_of('/');
  std::string_view stem = slash == std::string_view::npos ? layerTexture : layerTexture.substr(slash + 1);
  stem = stem.substr(0, stem.find('.'));
  // Mud and the wet ground at a river's edge let a tyre slide at half of what dirt holds; grass, over
  // soft soil, somewhat less than dirt; rock and dirt are what the tyres' curves are tuned for.
  if (stem == "mud") return 0.5f;
  if (stem == "grass") return 0.85f;
  return 1.0f;
}

void Sample(engine::WheelCollider& wheel) {
  wheel.groundLayerWeights.fill(0.0f);
  wheel.groundGrip = 1.0f;
  engine::WheelHit hit;
  if (!wheel.GetGroundHit(&hit) || !hit.collider) return;
  auto* terrain = hit.collider->gameObject()->GetComponent<engine::Terrain>();
  if (!terrain) return;
  std::vector<float> weights = terrain->SampleWeights(hit.point);
  float sum = 0, grip = 0;
  for (size_t i = 0; i < weights.size() && i < wheel.groundLayerWeights.size(); ++i) {
    float w = std::max(weights[i], 0.0f);
    wheel.groundLayerWeights[i] = w;
    sum += w;
    grip += w * LayerGrip(i < terrain->layerTextures.size() ? terrain->layerTextures[i].path : std::string());
  }
  if (sum > 0) wheel.groundGrip = grip / sum;
}

}  // namespace wheel_ground
