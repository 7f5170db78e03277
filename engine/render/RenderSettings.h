/*
 * Keeps one set of fog, ambient and sky values in static members, and a component through which a
 * scene file fills them. The component holds its own copy of the fields, read from the scene, and
 * writes the copy over the statics when it is enabled. Rendering code reads the statics alone.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Fog, ambient light and the sky of the scene, shared by every camera.
struct RenderSettings {
  // The renderer passes these values to the shader as integers, with -1 for no fog, so their order
  // has to agree with the shader.
  enum class FogMode { Linear, Exponential, ExponentialSquared };
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::Exponential;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;
  static inline Color ambientLight{0.33f, 0.35f, 0.4f, 1};
  static inline Color skyTopColor{0.23f, 0.45f, 0.78f, 1};
  static inline Color skyHorizonColor{0.72f, 0.8f, 0.88f, 1};
  static inline Color groundColor{0.36f, 0.33f, 0.28f, 1};
  static void Reset();
};

// Sets RenderSettings from a scene file when its object becomes active.
class SceneLighting : public Component {
 public:
  // These defaults equal those of RenderSettings, so a component with no fields set gives the same
  // look as Reset.
  bool fog = false;
  RenderSettings::FogMode fogMode = RenderSettings::FogMode::Exponential;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;
  Color ambientLight{0.33f, 0.35f, 0.4f, 1};
  Color skyTopColor{0.23f, 0.45f, 0.78f, 1};
  Color skyHorizonColor{0.72f, 0.8f, 0.88f, 1};
  Color groundColor{0.36f, 0.33f, 0.28f, 1};

  void OnEnable() override;
  static void Describe(TypeBuilder<SceneLighting>& t) {
    ENGINE_FIELDS(t, fog, fogColor, fogDensity, fogStartDistance, fogEndDistance, ambientLight, skyTopColor,
                  skyHorizonColor, groundColor);
    ENGINE_ENUM(t, fogMode,
                {{"Linear", RenderSettings::FogMode::Linear},
                 {"Exponential", RenderSettings::FogMode::Exponential},
                 {"ExponentialSquared", RenderSettings::FogMode::ExponentialSquared}});
  }
};

}  // namespace engine
