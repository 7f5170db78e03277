#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A level zone that, once the vehicle has entered it, pulls the far clipping distance and the fog
// density towards its own values for the rest of the level.
class FogCamChanger : public engine::Component {
 public:
  float Cam = 0;  // far clipping distance; 0 leaves it
  float Fog = 0;  // fog density; 0 leaves it
  bool Go = false;

  void OnTriggerEnter(engine::Collider* other) override;
  void Update() override;

  static void Describe(engine::TypeBuilder<FogCamChanger>& t) { ENGINE_FIELDS(t, Cam, Fog, Go); }
};
