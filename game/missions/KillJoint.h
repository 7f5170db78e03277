#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}
class GearShifter;

// Frees the sunken jeep ("JeepSink" loses its joint, "CubeLiner" goes) on the player's first entry,
// puts the gearbox in its high range, and moves the player under a blackout to this object's child 0.
class KillJoint : public engine::Component {
 public:
  engine::Ref<GearShifter> myS;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<KillJoint>& t) {
    ENGINE_FIELDS(t, myS);
    t.LooksUpObject("JeepSink").LooksUpObject("CubeLiner").LooksUpObject("MenuDarkPanel");
    t.LooksUpTag("Player").LooksUpChild(0);
  }

 private:
  engine::Routine Release();
  bool Once = false;
};
