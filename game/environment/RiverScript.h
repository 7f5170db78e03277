#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A river zone, downstream along its +Z: pushes the loose bodies in it with the current and, from the
// moment the vehicle first enters, sends a log down from `BP` every 10 s. The vehicle itself is never
// pushed; `nehirci` follows it through the river.
class RiverScript : public engine::Component {
 public:
  float force = 0;
  engine::Ref<engine::Transform> BP;
  bool Starts = false;
  engine::TemplateRef Trunk;
  bool BornNow = false;
  engine::Ref<engine::Transform> nehirci;

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerStay(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<RiverScript>& t) {
    ENGINE_FIELDS(t, force, BP, Starts, Trunk, BornNow, nehirci);
  }

 private:
  engine::Routine NextLog();
};
