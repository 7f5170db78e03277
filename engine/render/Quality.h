#pragma once

namespace engine {

// Quality levels 0 (lowest) to 3 and what each costs.
struct QualitySettings {
  static int GetQualityLevel() { return level_; }
  static void SetQualityLevel(int level) { level_ = level < 0 ? 0 : (level > 3 ? 3 : level); }

  static bool shadows() { return level_ >= 2; }
  // Side of the square planar-reflection target of reflective water; 0 draws no reflection.
  static int reflectionResolution() {
    static const int sizes[4] = {0, 256, 512, 1024};
    return sizes[level_];
  }
  // Fraction of a camera's far clipping distance that objects are drawn to.
  static float drawDistance() {
    static const float d[4] = {0.35f, 0.55f, 0.8f, 1.0f};
    return d[level_];
  }
  // Multiplies the density of terrain detail objects (grass, small rocks).
  static float detailDensity() {
    static const float d[4] = {0.0f, 0.3f, 0.6f, 1.0f};
    return d[level_];
  }

 private:
  static inline int level_ = 3;
};

}  // namespace engine
