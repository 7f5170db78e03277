#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/WheelCollider.h"

// A stone stuck in a tyre (an object two levels below a wheel model with `TekerScripti`): after 5 to 14
// s of the wheel turning forward it lets its first child drop and goes.
class KucukTaslar : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> myWheel;
  float myTimer = 0;
  float myLimit = 0;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<KucukTaslar>& t) {
    ENGINE_FIELDS(t, myWheel, myTimer, myLimit);
    t.LooksUpChild(0);
  }

 private:
  bool released_ = false;
};
