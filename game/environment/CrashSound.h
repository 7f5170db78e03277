#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class Collision;
}

// On the vehicle: a rock or wood sound when it hits scenery named so ("Rock", "tree"; both may play).
class CrashSound : public engine::Component {
 public:
  std::vector<engine::AssetRef> Rocks;
  std::vector<engine::AssetRef> Woods;

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Describe(engine::TypeBuilder<CrashSound>& t) { ENGINE_FIELDS(t, Rocks, Woods); }
};

// Plays one clip of `myClips`, chosen at random, once at start on its object's sound source.
class RandomSounder : public engine::Component {
 public:
  std::vector<engine::AssetRef> myClips;

  void Start() override;

  static void Describe(engine::TypeBuilder<RandomSounder>& t) { ENGINE_FIELDS(t, myClips); }
};
