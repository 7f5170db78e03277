#pragma once
#include "engine/core/QualitySettings.h"

namespace engine {

// What each engine quality level (QualitySettings, 0 lowest .. 3) costs in the renderer.
struct RenderQuality {
  static int level() { return QualitySettings::GetQualityLevel(); }

  static bool shadows() { return level() >= 2; }
  // Side of the square shadow map of the directional light; 0 when shadows are off.
  static int shadowResolution() {
    static const int sizes[4] = {0, 0, 1024, 2048};
    return sizes[level()];
  }
  // Side of the square planar-reflection target of reflective water; 0 draws no reflection.
  static int reflectionResolution() {
    static const int sizes[4] = {0, 256, 512, 1024};
    return sizes[level()];
  }
  // Fraction of a camera's far clipping distance that objects are drawn to.
  static float drawDistance() {
    static const float d[4] = {0.35f, 0.55f, 0.8f, 1.0f};
    return d[level()];
  }
  // The most terrain detail (grass, small rocks) a level draws, as a fraction of the painted density.
  // Terrains set their own density per level too; the smaller of the two holds, so the two never
  // multiply into less than either asks for.
  static float detailDensity() {
    static const float d[4] = {0.0f, 0.33f, 0.66f, 1.0f};
    return d[level()];
  }
};

}  // namespace engine
