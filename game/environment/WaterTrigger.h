#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A water volume: tells the engine-heat model when the vehicle is in, washes its tyres clean while it
// stays, and puts the main camera under water while the camera is inside.
class WaterTrigger : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  // Whether the point lies in the box of an active water volume. The parts of one body (a vehicle's
  // wheels, its canopy) share one trigger contact, so each asks here for itself.
  static bool Contains(engine::Vector3 point);

  static void Describe(engine::TypeBuilder<WaterTrigger>& t) { t.LooksUpObject("GUIEngine"); }

 private:
  static std::vector<WaterTrigger*>& Active();
};
