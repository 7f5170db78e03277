#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/CombatSound.h"

namespace engine {
class Collider;
}

// A scripted blast on a trigger volume: a warning sound, 1 s later the blast sound and effect (the first
// child), 0.1 s after that the prepared bodies are released and thrown apart while the camera shakes.
// At most once per scene load.
class ExplosionBig : public engine::Component {
 public:
  bool Patlat = false;
  bool Once = false;
  std::vector<engine::Ref<engine::Rigidbody>> myObjects;
  float force = 0;
  float radius = 0;
  std::vector<engine::AssetRef> Sounds;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void Update() override;
  float shake() const { return Shaker; }
  static void Describe(engine::TypeBuilder<ExplosionBig>& t) {
    ENGINE_FIELDS(t, Patlat, Once, myObjects, force, radius, Sounds);
    t.LooksUpChild(0);
  }

 private:
  engine::Routine Blast();
  float Shaker = 0;
  CombatSound warning_, blast_;  // decoded at the start: the blast's frame reads no file
};

// Removes its object, with everything under it, `myTime` seconds of game time after it starts.
class Destroyer : public engine::Component {
 public:
  float myTime = 0;

  void Start() override;
  static void Describe(engine::TypeBuilder<Destroyer>& t) { ENGINE_FIELDS(t, myTime); }

 private:
  engine::Routine Remove();
};
