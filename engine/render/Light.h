#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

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
    ENGINE_FIELDS(t, color, intensity, shadows);
    ENGINE_ENUM(t, type, {{"Directional", LightType::Directional}});
  }
};

}  // namespace engine
