#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Keeps its object behind a target at a distance and height, easing its heading and height towards the
// target's with the damping rates (per second), and looking at the target.
class SmoothFollow : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;

  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<SmoothFollow>& t) {
    ENGINE_FIELDS(t, target, distance, height, heightDamping, rotationDamping);
  }
};
