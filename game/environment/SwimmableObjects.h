#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A loose object that floats: inside water it loses gravity and gains water drag, so it keeps its
// height and drifts with what pushes it (a river's current); out of every water volume it falls again.
class SwimmableObjects : public engine::Component {
 public:
  static constexpr float kWaterDrag = 1.5f;  // stops a falling log within a second or so at the surface
  static constexpr float kWaterAngularDrag = 1.0f;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  // Drops the box collider (the object sinks through things) and removes the object 3 s later.
  void DestroyNow();

  static void Describe(engine::TypeBuilder<SwimmableObjects>& t) {
    t.Message("DestroyNow", &SwimmableObjects::DestroyNow);
  }

 private:
  int volumes_ = 0;  // water volumes it is inside; overlapping volumes must not drop it
  float dryDrag_ = 0, dryAngularDrag_ = 0;
};
