/*
 * Writes the static fog, ambient and sky values, either back to their defaults or from a scene's
 * lighting component.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

void RenderSettings::Reset() {
  fog = false;
  fogMode = FogMode::Exponential;
  fogColor = {0.5f, 0.5f, 0.5f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
  ambientLight = {0.33f, 0.35f, 0.4f, 1};
  skyTopColor = {0.23f, 0.45f, 0.78f, 1};
  skyHorizonColor = {0.72f, 0.8f, 0.88f, 1};
  groundColor = {0.36f, 0.33f, 0.28f, 1};
}

// The component enabled last decides, since each one overwrites all ten values, and disabling it
// does not bring the earlier ones back.
void SceneLighting::OnEnable() {
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::skyTopColor = skyTopColor;
  RenderSettings::skyHorizonColor = skyHorizonColor;
  RenderSettings::groundColor = groundColor;
}

}  // namespace engine
