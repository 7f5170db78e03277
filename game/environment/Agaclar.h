#pragma once
#include "engine/core/Engine.h"

namespace engine {
class Collision;
}

// A tree group: touched by a physics body, it wakes each of its leaf and branch parts ("Get").
class Agaclar : public engine::Component {
 public:
  bool Hit = false;
  float MyLimit = 0, MyLStart = 0;

  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Describe(engine::TypeBuilder<Agaclar>& t) { ENGINE_FIELDS(t, Hit, MyLimit, MyLStart); }
};

// A leaf or branch part: on "Get" it wobbles about all three axes by up to 3 to 5 degrees and calms
// down linearly within as many seconds, ending level. Calm, it is switched off and costs nothing.
class Yapraklar : public engine::Component {
 public:
  bool Ht = false;
  float MyLimit = 0, MyLStart = 0;

  void Update() override;
  void Get();

  static void Describe(engine::TypeBuilder<Yapraklar>& t) {
    ENGINE_FIELDS(t, Ht, MyLimit, MyLStart);
    t.Message("Get", &Yapraklar::Get);
  }
};
