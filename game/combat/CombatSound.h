#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
}

// A one-shot clip decoded once, when its component starts, and then played on the component's own
// sound source as often as it fires: a turret's eight shots a second never read a file.
class CombatSound {
 public:
  void Load(const engine::Component& owner, const engine::AssetRef& clip);
  void Play(engine::Component& owner) const;

 private:
  std::shared_ptr<engine::AudioClip> clip_;
};
