#pragma once
#include "engine/core/Engine.h"

// A cargo item, under a cargo group carried by the player's vehicle. The first item to touch anything
// that is not the vehicle (or its cargo) while the group is loaded drops the whole group: the player is
// told, the camera follows that item, and the level fails 3 s later. Free driving carries no cargo.
class Yukler : public engine::Component {
 public:
  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  static void Describe(engine::TypeBuilder<Yukler>& t) {
    t.LooksUpObject("InfoText").LooksUpObject("CamObject").LooksUpTag("MainCamera");
    t.LooksUpObject("GameCanvas");
  }
};
