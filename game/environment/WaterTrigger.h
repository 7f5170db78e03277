#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A water volume: tells the engine-heat model when the vehicle is in, washes its tyres clean while it
// stays, and puts the main camera under water while the camera is inside.
class WaterTrigger : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<WaterTrigger>& t) { t.LooksUpObject("GUIEngine"); }
};
