#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/CombatSound.h"

namespace engine {
class Collider;
class Collision;
}  // namespace engine

// An enemy gun: while `Fire` it aims a second ahead of its target along the target's forward direction
// and shoots one bullet; 0.125 s later it fires again unless `Stop`.
class Turret : public engine::Component {
 public:
  bool Fire = false;
  bool Stop = false;
  engine::TemplateRef Bullet;
  engine::Ref<engine::Rigidbody> myTarget;
  engine::AssetRef myClip;

  void Awake() override;
  void Start() override;
  void Update() override;
  // The point the target would reach in 1 s moving straight ahead at its speed.
  static engine::Vector3 AimPoint(const engine::Transform& target, engine::Vector3 velocity);

  static void Describe(engine::TypeBuilder<Turret>& t) {
    ENGINE_FIELDS(t, Fire, Stop, Bullet, myTarget, myClip);
    t.LooksUpTag("Player");
  }

 private:
  void FindTarget();
  engine::Routine Rearm();
  CombatSound shot_;
};

// The turret's wake-up zone: the player inside keeps it firing.
class TurretArea : public engine::Component {
 public:
  engine::Ref<Turret> myTurret;
  bool Once = false;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<TurretArea>& t) { ENGINE_FIELDS(t, myTurret, Once); }
};

// A projectile: scattered up to 8° at launch, gone after 5 s or at its first hit. A hit on the player's
// vehicle leaves a hole on the part, shoves the vehicle and counts as damage; a hit on the driver's
// body ("mixamorig" parts) kills the driver. A bullet covers more than a metre in a physics step, far
// more than a limb is thick, so the path of every step is swept as well: the first solid thing on it
// is the hit, even when the step jumped over it.
class Bullet : public engine::Component {
 public:
  std::vector<engine::TemplateRef> Holes;
  float Force = 0;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  static void Describe(engine::TypeBuilder<Bullet>& t) {
    ENGINE_FIELDS(t, Holes, Force);
    t.LooksUpObject("CarDamage");
  }

 private:
  // The first solid object between the position before the last step and `to`, and where it was met.
  engine::GameObject* Crossed(engine::Vector3 to, engine::Vector3* point) const;
  void Hit(engine::GameObject* hit);
  bool hit_ = false;
  bool swept_ = false;
  engine::Vector3 from_;
};

// On the root of a driver's jointed body seated in a vehicle. Its parts go on a layer of their own that
// touches neither the vehicle's body, nor its wheels, nor the other parts: a body seated inside the
// vehicle's collider never pushes the vehicle or itself, while bullets and the ground still meet it. A
// part's hinge left without a connected body joins the vehicle's body (the nearest one above). The seat
// bears the driver's weight, so a part carries none while its hinge holds (a chain of hinges would
// sag under it and rock the vehicle); a part whose hinge is gone falls. A kinematic body below the driver
// is his seat and floor, carried by the vehicle on a layer that meets only his parts, so that freed he
// slumps in the vehicle rather than fall through it.
class DriverBody : public engine::Component {
 public:
  static constexpr int kLayer = engine::LayerMask::kDriver;
  static constexpr int kSeatLayer = engine::LayerMask::kDriverSeat;
  void Awake() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<DriverBody>&) {}

 private:
  std::vector<engine::Ref<engine::Rigidbody>> seated_;
};

// On the driver's hips: "KillMe" frees every hinge of the body, which falls loose, and fails the level 3 s
// later.
class JointCleaner : public engine::Component {
 public:
  void KillMe();
  static void Describe(engine::TypeBuilder<JointCleaner>& t) {
    t.Message("KillMe", &JointCleaner::KillMe);
    t.LooksUpObject("GameCanvas");
  }

 private:
  void Release(engine::Transform* node, engine::Rigidbody* vehicle);
};
