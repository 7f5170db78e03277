#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/WheelCollider.h"

// A wheel model of a body without a vehicle controller (the towed trailer): each frame it takes its
// wheel collider's pose, so the model rolls and rides the suspension.
class TrailerWheel : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> myWheel;

  void LateUpdate() override {
    if (!myWheel) return;
    engine::Vector3 at;
    engine::Quaternion turn;
    myWheel->GetWorldPose(&at, &turn);
    transform()->SetPositionAndRotation(at, turn);
  }
  static void Describe(engine::TypeBuilder<TrailerWheel>& t) { ENGINE_FIELDS(t, myWheel); }
};
