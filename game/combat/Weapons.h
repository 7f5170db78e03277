#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/CombatSound.h"

namespace engine {
class Collider;
}

// The player's weapons. The on-screen fire button, the F key and the controller's X button fire the
// weapon on the object tagged "Weapon"; a level trigger can start the roof launcher's salvo.

// The fire button: sends "Fire" to the weapon and "Explode" to a scripted target. A level without a
// weapon has no button.
class FireWeapon : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Destroys;
  engine::Ref<engine::GameObject> Fire;

  // At Start, once the level has switched on its state's vehicle and the weapon it carries.
  void Start() override;
  // The F key and the controller's X press this button too: the weapon fires on them by itself, so
  // here only the target hears it.
  void Update() override;
  void Fires();
  static void Describe(engine::TypeBuilder<FireWeapon>& t) {
    ENGINE_FIELDS(t, Destroys, Fire);
    t.Message("Fires", &FireWeapon::Fires);
  }
};

// True in the frame the keyboard's F or the controller's X button goes down.
bool FirePressed();

// The recoiling cannon: a shot every 4 s at most; the barrel snaps back and creeps home, the vehicle is
// thrown back and the camera shakes.
class BigCannon : public engine::Component {
 public:
  static constexpr float kMaxRecoil = 1.5f;  // m/s the vehicle is thrown back by a shot, at most
  engine::Ref<engine::ParticleSystem> myParts;
  engine::Ref<engine::Transform> Namlu;
  engine::AssetRef FireSound;

  void Start() override;
  void Update() override;
  void Fire();
  bool firing() const { return FiredIt; }
  static void Describe(engine::TypeBuilder<BigCannon>& t) {
    ENGINE_FIELDS(t, myParts, Namlu, FireSound);
    t.Message("Fire", &BigCannon::Fire);
  }

 private:
  engine::Routine Shot();
  bool FiredIt = false;
  float Shaker = 0;
  CombatSound blast_;
};

// The roof launcher: a salvo of `Count` missiles, one every 0.4 s from random launch points.
class MissileLauncher : public engine::Component {
 public:
  int Count = 3;
  std::vector<engine::Ref<engine::Transform>> Dots;
  engine::TemplateRef Missile;
  engine::AssetRef LaunchSound;  // played on the launcher's sound source as each missile leaves

  void Start() override;
  void Update() override;
  void Fire();
  void FireNow() { Fire(); }
  static void Describe(engine::TypeBuilder<MissileLauncher>& t) {
    ENGINE_FIELDS(t, Count, Dots, Missile, LaunchSound);
    t.Message("Fire", &MissileLauncher::Fire).Message("FireNow", &MissileLauncher::FireNow);
  }

 private:
  engine::Routine Salvo();
  CombatSound launch_;
};

// A missile: speeds up toward 50 units per second along its own forward axis, wobbling in yaw in step
// with every other missile; gone after 5 s.
class Missile : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  // The shared wobble, 0..5 degrees with a 10 s period, from the game clock.
  static float Wobble(double gameTime);
  float currentSpeed() const { return speed; }

 private:
  float speed = 0;
  float Sapma = 0;
};

// The player's first entry starts the roof launcher's salvo.
class MissileTrigger : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<MissileTrigger>& t) { t.LooksUpObject("car_roof_mod6B_Launcher"); }

 private:
  bool Once = false;
};
