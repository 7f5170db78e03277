#pragma once
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class Collision;
}

// On the vehicle: a "tree15" tree it hits above walking pace breaks loose (it gets a body and falls),
// once, and goes away 8 s later; one of `Crash` plays on the vehicle's sound source.
class AgacKiran : public engine::Component {
 public:
  static constexpr float kBreakSpeed = 1.0f / 3.2f;  // m/s of the vehicle

  std::vector<engine::AssetRef> Crash;

  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Describe(engine::TypeBuilder<AgacKiran>& t) { ENGINE_FIELDS(t, Crash); }
};
