#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
class Collider;
}

// A wheel in water throws spray from its first child and splashes, both growing with the wheel's speed
// up to 80 rpm. It is in water while a trigger collider of its own object touches one tagged "Water", or
// while its centre is inside a water volume (`WaterTrigger`): the wheels of one body share one trigger
// contact, which reaches only one of them. Out of water, or standing still, the spray stops emitting
// and the sound pauses: they cost nothing.
class TekerFosu : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> myWheel;
  engine::Ref<engine::ParticleSystem> myPart;
  bool GetIn = false;
  engine::Ref<engine::AudioSource> AS;
  engine::Ref<engine::Rigidbody> myCar;

  struct Spray {
    float speed = 0, size = 0, volume = 0;
  };
  // The spray and the sound for a wheel speed; grows to 80 rpm, where it drops back to full size 1.
  static Spray SprayFor(float rpm, bool inWater);

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<TekerFosu>& t) {
    ENGINE_FIELDS(t, myWheel, myPart, GetIn, AS, myCar);
    t.LooksUpChild(0).LooksUpObject("GUIEngine");
  }

 private:
  int touching_ = 0;  // water triggers its own collider is in
};

// Debugging aid: logs the tag of whatever stays in its trigger, once per physics step.
class TekerFosurdat : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> mw;

  void Start() override { mw = GetComponent<engine::WheelCollider>(); }
  void OnTriggerStay(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<TekerFosurdat>& t) { ENGINE_FIELDS(t, mw); }
};
