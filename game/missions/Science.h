#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace engine {
class Collider;
}

class TolvaCarControllerV2;

// The earthquake: on the player's first entry the vehicle is held where it stands (only rising, sinking
// and turning stay free), the main camera glides to child 0 and shakes, children 1 and 0 switch on, the
// warning shows, the rock "ShakeRock" wobbles and then breaks loose; the level is won 12 s after entry.
// The object's sound source is the rumble.
class LevelScienceEarthQuake : public engine::Component {
 public:
  float Shaker = 0;  // the camera shake's amplitude, m
  bool StartShake = false;

  void OnTriggerEnter(engine::Collider* other) override;
  void Update() override;
  bool entered() const { return Once; }

  static void Describe(engine::TypeBuilder<LevelScienceEarthQuake>& t) {
    ENGINE_FIELDS(t, Shaker, StartShake);
    t.LooksUpTag("Player").LooksUpTag("MainCamera").LooksUpChild(0).LooksUpChild(1);
    t.LooksUpObject("InfoText")
        .LooksUpObject("EraseRock")
        .LooksUpObject("ShakeRock")
        .LooksUpObject("GameCanvas");
  }

 private:
  engine::Routine Quake();
  bool Once = false;
};

// The trailer drop: on the player's first entry the screen darkens, the towed `RealTrailer` goes, the
// vehicle is put on child 1 with the dropped trailer (child 0) behind it, and control comes back as the
// screen clears.
class LevelScienceTrailerDrop : public engine::Component {
 public:
  engine::Ref<engine::GameObject> RealTrailer;
  engine::Ref<engine::Image> Darker;  // faded toward black and back

  void OnTriggerEnter(engine::Collider* other) override;
  void Update() override;
  bool entered() const { return Once; }

  static void Describe(engine::TypeBuilder<LevelScienceTrailerDrop>& t) {
    ENGINE_FIELDS(t, RealTrailer, Darker);
    t.LooksUpTag("Player").LooksUpObject("MenuDarkPanel").LooksUpChild(0).LooksUpChild(1);
  }

 private:
  engine::Routine Drop(engine::Ref<TolvaCarControllerV2> car);
  bool Once = false;
  bool Dark = false;
};
