#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

// A water-surface zone whose height is the surface: while a vehicle is in it, a bow wave (foam) runs
// ahead of it, further the faster it goes, and a splash rides 5 m in front. Outside, both effects are
// parked at the origin and switched off, so they cost nothing.
class WaterInParticle : public engine::Component {
 public:
  engine::Ref<engine::Transform> MyFoam;
  engine::Ref<engine::Transform> MySplash;
  engine::Ref<engine::Transform> Player;
  engine::Ref<engine::Rigidbody> Speeder;
  bool Girdi = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<WaterInParticle>& t) {
    ENGINE_FIELDS(t, MyFoam, MySplash, Player, Speeder, Girdi);
  }

 private:
  void Park();
  bool parked_ = false;
};
