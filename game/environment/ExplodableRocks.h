#pragma once
#include <vector>

#include "engine/core/CachedFind.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
class Collision;
}

// A rock the vehicle's weapon can blow up: aimed at from within `Distanc`, it shows the fire button
// (the first child of "WeaponFire") and becomes the target of the fire button on "FireButtons"; "Explode"
// hides the rock, sets off `ExploParticle`, plays its sound and throws its kinematic fragments apart. Once
// exploded it ignores aiming. The key E explodes it too (desktop testing).
class ExplodableRocks : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> Parts;
  float ExplosionForce = 0;
  engine::TemplateRef ExploParticle;
  engine::Ref<engine::Transform> Aimer;
  bool Entered = false;
  float Distanc = 0;

  void Update() override;
  void Explode();

  // The rock the weapon aims at, for the weapon to fire on (null when none).
  static ExplodableRocks* Aimed() { return aimed_.get(); }

  static void Describe(engine::TypeBuilder<ExplodableRocks>& t) {
    ENGINE_FIELDS(t, Parts, ExplosionForce, ExploParticle, Aimer, Entered, Distanc);
    t.Message("Explode", &ExplodableRocks::Explode);
    t.LooksUpObject("WeaponFire").LooksUpObject("FireButtons");
  }

 private:
  void ShowFireButton(bool show);
  void BecomeWeaponTarget();
  // Looked up every frame the rock is in range, so kept until the scene changes.
  engine::CachedFind weaponFire_{"WeaponFire"}, fireButtons_{"FireButtons"};
  static inline engine::Ref<ExplodableRocks> aimed_;
  int lastAim_ = 0;  // 1 on this rock, -1 elsewhere: the log says only what changed
};

// A falling rock that sets off what it lands on when that is named "Patlat" (its first child shows).
class OnthrRock : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
};
