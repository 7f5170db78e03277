#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

// A perspective view from its object along +Z. Cameras draw in order of depth.
class Camera : public Component {
 public:
  enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int cullingMask = -1;  // layers drawn

  static Camera* main();  // the first enabled camera tagged "MainCamera"

  // Projection for an aspect ratio (width ÷ height), mapping view space (left-handed) to GL clip space.
  Matrix4x4 ProjectionMatrix(float aspect) const;
  Matrix4x4 ViewMatrix() const;

  void OnEnable() override { Registry<Camera>::Add(this); }
  void OnDisable() override { Registry<Camera>::Remove(this); }
  static void Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask);
    t.Enum("clearFlags", &Camera::clearFlags,
           {{"Skybox", ClearFlags::Skybox},
            {"SolidColor", ClearFlags::SolidColor},
            {"Depth", ClearFlags::Depth},
            {"Nothing", ClearFlags::Nothing}});
  }
};

// The directional light: it shines along its object's +Z.
class Light : public Component {
 public:
  enum class LightType { Directional };
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1.0f;
  bool shadows = true;  // honoured where the quality level draws shadows

  void OnEnable() override { Registry<Light>::Add(this); }
  void OnDisable() override { Registry<Light>::Remove(this); }
  static void Describe(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
    t.Enum("type", &Light::type, {{"Directional", LightType::Directional}});
  }
};

// Fog, ambient light and the sky of the scene, shared by every camera.
struct RenderSettings {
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
    t.Field("fog", &SceneLighting::fog)
        .Field("fogColor", &SceneLighting::fogColor)
        .Field("fogDensity", &SceneLighting::fogDensity)
        .Field("fogStartDistance", &SceneLighting::fogStartDistance)
        .Field("fogEndDistance", &SceneLighting::fogEndDistance)
        .Field("ambientLight", &SceneLighting::ambientLight)
        .Field("skyTopColor", &SceneLighting::skyTopColor)
        .Field("skyHorizonColor", &SceneLighting::skyHorizonColor)
        .Field("groundColor", &SceneLighting::groundColor);
    t.Enum("fogMode", &SceneLighting::fogMode,
           {{"Linear", RenderSettings::FogMode::Linear},
            {"Exponential", RenderSettings::FogMode::Exponential},
            {"ExponentialSquared", RenderSettings::FogMode::ExponentialSquared}});
  }
};

}  // namespace engine
