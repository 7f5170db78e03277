#pragma once
#include "engine/core/Engine.h"
#include "game/missions/Makara.h"
#include "game/vehicle/TolvaCarControllerV2.h"

namespace engine {
class Collider;
}

// A tutorial zone's hint: while the player is inside and has not done what it asks (a drive mode with
// rear-wheel drive, or the winch attached), the hint element pulses in size and blinks toward the
// warning colour; leaving the zone restores the look it had at start.
class TutoTextScaler : public engine::Component {
 public:
  bool vites = false;
  bool kanca = false;
  engine::Ref<Makara> myHook;
  engine::Ref<TolvaCarControllerV2> myCar;
  engine::Ref<engine::Transform> myItem;
  engine::Vector3 mySize;
  engine::Color StartColor;
  engine::Color WarnColor;

  void Start() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  // L − |r − L| with r = v wrapped into 0..2L: rises from 0 to L and falls back, period 2L.
  static float PingPong(float v, float length);

  static void Describe(engine::TypeBuilder<TutoTextScaler>& t) {
    ENGINE_FIELDS(t, vites, kanca, myHook, myCar, myItem, mySize, StartColor, WarnColor);
    t.LooksUpTag("Player");
  }

 private:
  void Restore();
  void Animate(float t);
};
