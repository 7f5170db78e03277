#pragma once
#include <vector>

#include "engine/core/Engine.h"

// A level's ground from a height field written by its content script: `samples` × `samples` heights
// over `size` × `size` metres, row by row along +Z with x fastest, the first sample at the object's
// origin. It is collided as terrain and drawn with vertex colours blended from the layers' colours by
// each sample's layer weights (`layerColors.size()` weights a sample; layer 0 is mud).
class SandboxTerrain : public engine::Component {
 public:
  float size = 250;
  int samples = 126;
  std::vector<float> heights;
  std::vector<engine::Color> layerColors;
  std::vector<float> weights;  // per sample, one per layer; empty: the first layer's colour everywhere

  void Awake() override;

  static void Describe(engine::TypeBuilder<SandboxTerrain>& t) {
    t.Field("size", &SandboxTerrain::size)
        .Field("samples", &SandboxTerrain::samples)
        .Field("heights", &SandboxTerrain::heights)
        .Field("layerColors", &SandboxTerrain::layerColors)
        .Field("weights", &SandboxTerrain::weights);
  }
};
