#pragma once

// Scale factor of the game's canvases for a screen: width ÷ 1520, less (0.5 − height ÷ width) on screens
// wider than 2:1.
inline float CanvasScaleFactor(float width, float height) {
  float aspect = height / width;
  float base = width / 1520.0f;
  return aspect > 0.5f ? base : base - (0.5f - aspect);
}
