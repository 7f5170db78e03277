#pragma once
#include "engine/core/Engine.h"

// Points the SmoothFollow on its object at the active vehicle (tagged "Player") once the level set-up
// has chosen it, and puts the camera straight behind it so the first frames show no long sweep.
class FollowActiveVehicle : public engine::Component {
 public:
  void Update() override;
  static void Describe(engine::TypeBuilder<FollowActiveVehicle>& t) { t.LooksUpTag("Player"); }
};

// Desktop keys for the drive-mode selector: 1 Normal, 2 High, 3 Reverse, sent as its messages.
class DriveModeKeys : public engine::Component {
 public:
  engine::Ref<engine::GameObject> shifter;  // the object with the GearShifter

  void Update() override;
  static void Describe(engine::TypeBuilder<DriveModeKeys>& t) {
    t.Field("shifter", &DriveModeKeys::shifter);
    t.LooksUpTag("Player");
  }
};
