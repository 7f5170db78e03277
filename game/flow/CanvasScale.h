#pragma once
#include <algorithm>

// Scale factor of the game's canvases for a screen: width ÷ 1520, less (0.5 − height ÷ width) on screens
// wider than 2:1.
inline float CanvasScaleFactor(float width, float height) {
  float aspect = height / width;
  float base = width / 1520.0f;
  return aspect > 0.5f ? base : base - (0.5f - aspect);
}

// The height, in canvas units, that every screen of the game is laid out in.
inline constexpr float kCanvasDesignHeight = 700.0f;

// The rule, held back on screens much wider than 2:1, where it alone would leave less than the design
// height and push the top and bottom rows off the screen. Equal to the rule down to about 2.2:1.
inline float FittedCanvasScaleFactor(float width, float height) {
  return std::min(CanvasScaleFactor(width, height), height / kCanvasDesignHeight);
}
