#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace engine {
class Collider;
}

// The swap point of the military level: the player's ATV drives in, and behind a blackout the ATV is
// switched off, the second vehicle's set-up ("State6"'s first child) switched on and the Antonov set
// moving. The checkpoint "atvtoSuv" makes a restarted level swap at once, without the fade.
class MilitaryATVtoSUV : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<MilitaryATVtoSUV>& t) {
    t.LooksUpObject("ATV").LooksUpObject("State6").LooksUpObject("AntonovObj").LooksUpObject("MenuDarkPanel");
  }

 private:
  engine::Routine Swap();
  bool Once = false;
  bool Karart = false;  // the fade's target: true toward black
  engine::Ref<engine::Image> dark_;
};

// The moving Antonov: once started it speeds up toward `roGo` and rolls along its own forward axis.
// The player driving into its trigger wins the level; an object tagged "Temporary" reaching it first
// loses it.
class AntonScript : public engine::Component {
 public:
  float Speed = 0;
  float roGo = 10;
  bool Started = false;

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<AntonScript>& t) {
    ENGINE_FIELDS(t, Speed, roGo, Started);
    t.LooksUpObject("GameCanvas");
  }
};
