#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "game/vehicle/TolvaCarControllerV2.h"

// The drive-mode selector: Normal, High and Reverse. Child 0 is the knob; children 1, 2 and 3 mark its
// High, Normal and Reverse positions.
class GearShifter : public engine::Component {
 public:
  engine::Ref<TolvaCarControllerV2> myCar;
  std::vector<engine::AssetRef> myClips;

  void Start() override;
  void Normal();
  void High();
  void Reverse();

  static void Describe(engine::TypeBuilder<GearShifter>& t) {
    ENGINE_FIELDS(t, myCar, myClips);
    t.Message("Normal", &GearShifter::Normal)
        .Message("High", &GearShifter::High)
        .Message("Reverse", &GearShifter::Reverse);
    t.LooksUpTag("Player").LooksUpTag("CamObject");
    for (int i = 0; i < 4; ++i) t.LooksUpChild(i);
  }

 private:
  TolvaCarControllerV2* Car();
  void Switched(int marker, const char* cameraMessage);
};

// Puts the vehicle into High mode one second after the level starts.
class StartWH : public engine::Component {
 public:
  engine::Ref<GearShifter> mygear;

  void Start() override { StartCoroutine(SwitchLater()); }
  static void Describe(engine::TypeBuilder<StartWH>& t) { ENGINE_FIELDS(t, mygear); }

 private:
  engine::Routine SwitchLater();
};
