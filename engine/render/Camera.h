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
    ENGINE_FIELDS(t, fieldOfView, nearClipPlane, farClipPlane, depth, backgroundColor, cullingMask);
    ENGINE_ENUM(t, clearFlags,
                {{"Skybox", ClearFlags::Skybox},
                 {"SolidColor", ClearFlags::SolidColor},
                 {"Depth", ClearFlags::Depth},
                 {"Nothing", ClearFlags::Nothing}});
  }
};

}  // namespace engine
