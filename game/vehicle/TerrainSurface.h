#pragma once
#include <vector>

#include "engine/core/Engine.h"

// The texture layers of the active terrain at a world point: levels paint mud with the first layer.
struct TerrainSurface {
  // One weight per layer of the alpha-map cell under the point (the border cell beyond the edges);
  // empty without an active terrain.
  static std::vector<float> GetTextureMix(engine::Vector3 worldPos);
  // The layer of the largest weight there (the first on ties; 0 for none).
  static int GetMainTexture(engine::Vector3 worldPos);
};
