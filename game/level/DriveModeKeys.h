#pragma once
#include "engine/core/Engine.h"

// Desktop keys for the drive-mode selector: 1 Normal, 2 High, 3 Reverse, sent as its messages.
class DriveModeKeys : public engine::Component {
 public:
  engine::Ref<engine::GameObject> shifter;  // the object with the GearShifter

  void Update() override;
  static void Describe(engine::TypeBuilder<DriveModeKeys>& t) {
    ENGINE_FIELDS(t, shifter);
    t.LooksUpTag("Player");
  }
};
