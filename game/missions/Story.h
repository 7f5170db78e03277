#pragma once
#include "engine/core/CachedFind.h"
#include "engine/core/Engine.h"
#include "engine/physics/Joints.h"
#include "engine/render/LineRenderer.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine
class LevelEndFlags;

// The rescue story line: reach the wounded man and bring him back before he bleeds out. Its triggers
// react to colliders whose own object is tagged "Player" (TrunkDestroyer to "Temporary" ones); each
// fires once per scene load, and its waits run on game time.

// The bleed timer on its display, inactive until the outbound trigger shows it. Counts `Bleeding` down
// to 0, shrinks `BleedIcon` across with it, and fails the level every frame once it is empty unless the
// level is already won.
class TarikBleeds : public engine::Component {
 public:
  float Bleeding = 60;  // seconds left
  engine::Ref<engine::Transform> BleedIcon;

  void Awake() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<TarikBleeds>& t) {
    ENGINE_FIELDS(t, Bleeding, BleedIcon);
    t.LooksUpObject("GameCanvas");
  }

 private:
  void ShowBar();
  float BleedStart = 0;
  engine::Ref<LevelEndFlags> menu_;
  bool menuMissing_ = false;  // logged once, not every frame of an empty timer
};

// The outbound trigger (`Return` false) starts the bleed timer: the first child of "BleedCanvas" is
// switched on. The return trigger swaps the mission's two halves: its grandparent's second child on,
// the first off.
class LevelTarikSave : public engine::Component {
 public:
  bool Return = false;
  bool Once = false;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<LevelTarikSave>& t) {
    ENGINE_FIELDS(t, Return, Once);
    t.LooksUpObject("BleedCanvas");
  }
};

// The rock fall: the rock "DusecekKaya" is let go with its sound while the camera shakes, and is held
// again where it lies 5 s later.
class FellRockTarik : public engine::Component {
 public:
  static constexpr float kFallSeconds = 5;
  static constexpr float kShake = 0.15f;  // starting amplitude, metres; fades by 0.1 a second

  void OnTriggerEnter(engine::Collider* other) override;
  void Update() override;
  bool shaking() const { return shake; }
  static void Describe(engine::TypeBuilder<FellRockTarik>& t) {
    t.LooksUpObject("DusecekKaya").LooksUpTag("MainCamera");
  }

 private:
  engine::Routine Settle();
  engine::Ref<engine::Rigidbody> rock_;
  bool once = false;
  bool shake = false;
  float shaker = 0;
};

// The jeep hook: the jeep `Car` comes off its kinematic hold and its joint is tied to the player's
// vehicle; from then on the object's line renderer draws the crane cable from the jeep to `Crane`
// ("myCrane" until set, looked up every frame so that a crane switched on later is found).
class TarikJipCekici : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Car;
  engine::Ref<engine::GameObject> Crane;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  bool hooked() const { return once; }
  static void Describe(engine::TypeBuilder<TarikJipCekici>& t) {
    ENGINE_FIELDS(t, Car, Crane);
    t.LooksUpObject("myCrane").LooksUpObject("State3").LooksUpObject("KillThisMist");
  }

 private:
  engine::CachedFind crane_{"myCrane"};
  engine::Ref<engine::LineRenderer> cable_;
  engine::Ref<engine::ConfigurableJoint> myJoint;
  bool once = false;
};

// The hand-over: shows its parent's first child, then behind a blackout the sunken jeep goes, the
// cargo part of "KasaHemmt" appears, and the vehicle, 4500 kg from now on, stands still on this
// object's first child; the screen clears 1.5 s later.
class TarikHemmt : public engine::Component {
 public:
  static constexpr float kMass = 4500;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<TarikHemmt>& t) {
    t.LooksUpObject("KasaHemmt").LooksUpObject("JeepSink").LooksUpObject("MenuDarkPanel");
    t.LooksUpTag("Player").LooksUpChild(0);
  }

 private:
  engine::Routine HandOver();
  bool Once = false;
};

// Sends "DestroyNow" to the object of every entering collider tagged "Temporary" (the floating
// objects), once per collider: an object with several colliders hears it several times.
class TrunkDestroyer : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
};
