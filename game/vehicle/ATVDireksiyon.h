#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/WheelCollider.h"

// The ATV's handlebar: it turns half as far as the steered front wheel.
class ATVDireksiyon : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> myWh;

  void Update() override {
    if (myWh) transform()->SetLocalEulerAngles({0, myWh->steerAngle * 0.5f, 0});
  }
  static void Describe(engine::TypeBuilder<ATVDireksiyon>& t) { ENGINE_FIELDS(t, myWh); }
};
