#pragma once
#include <vector>

#include "engine/core/Engine.h"

// A level's ground from a height field written by its content script: `samples` × `samples` heights
// over `size` × `size` metres, row by row along +Z with x fastest, the first sample at the object's
// origin. It is collided as terrain and drawn with vertex colours: grass, rock where the ground is
// steeper than `rockSlope`, sand below `bedLevel`, and mud by the first layer's weight per sample.
class SandboxTerrain : public engine::Component {
 public:
  float size = 250;
  int samples = 126;
  std::vector<float> heights;
  std::vector<float> mudWeights;  // 0..1 per sample; empty: no mud
  float bedLevel = -0.15f;
  float rockSlope = 24;  // degrees
  engine::Color grassColor{0.33f, 0.45f, 0.2f, 1};
  engine::Color rockColor{0.47f, 0.44f, 0.4f, 1};
  engine::Color mudColor{0.27f, 0.2f, 0.12f, 1};
  engine::Color bedColor{0.5f, 0.45f, 0.34f, 1};

  void Awake() override;

  static void Describe(engine::TypeBuilder<SandboxTerrain>& t) {
    t.Field("size", &SandboxTerrain::size)
        .Field("samples", &SandboxTerrain::samples)
        .Field("heights", &SandboxTerrain::heights)
        .Field("mudWeights", &SandboxTerrain::mudWeights)
        .Field("bedLevel", &SandboxTerrain::bedLevel)
        .Field("rockSlope", &SandboxTerrain::rockSlope)
        .Field("grassColor", &SandboxTerrain::grassColor)
        .Field("rockColor", &SandboxTerrain::rockColor)
        .Field("mudColor", &SandboxTerrain::mudColor)
        .Field("bedColor", &SandboxTerrain::bedColor);
  }
};
