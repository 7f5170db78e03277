#pragma once
#include "engine/core/Engine.h"
#include "engine/physics/Joints.h"

namespace engine {
class Collider;
}

// The plain trigger volumes that only end a level. Each reacts to colliders whose own object is tagged
// "Player"; its wait is a routine on game time, so a paused level holds it.

// Fails the level 2 s after the player's first entry.
class LevelFailer : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<LevelFailer>& t) { t.LooksUpObject("GameCanvas"); }

 private:
  engine::Routine FailLater();
  bool Once = false;
};

// The lake finish: every entry weakens the lake tree's joint, toggles the winch and holds the vehicle,
// then wins 5 s later.
class Level1LakeGame : public engine::Component {
 public:
  engine::Ref<engine::ConfigurableJoint> myAgac;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<Level1LakeGame>& t) {
    ENGINE_FIELDS(t, myAgac);
    t.LooksUpObject("GameCanvas").LooksUpObject("TruckHookMsg").LooksUpTag("Player");
  }
};

// A finish zone: every entry holds and stops the vehicle, then wins 5 s later.
class Level1_2Fin : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<Level1_2Fin>& t) {
    t.LooksUpObject("GameCanvas").LooksUpTag("Player");
  }
};

// The lightning strike: on the first entry a strike sound, the lightning at the vehicle, a fire that
// rides on the entering collider, the vehicle held; the level is won 8 s later.
class ElectirctyDisas : public engine::Component {
 public:
  engine::TemplateRef Lightn;
  engine::TemplateRef Fire;
  engine::AssetRef Explo;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<ElectirctyDisas>& t) {
    ENGINE_FIELDS(t, Lightn, Fire, Explo);
    t.LooksUpObject("GameCanvas");
  }

 private:
  bool once = false;
};
