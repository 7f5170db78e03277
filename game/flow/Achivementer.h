#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

// Reports two achievements to the platform's game service as complete: when its scene starts (with
// Starts), and the first time the player enters its trigger volume. Without a signed-in player nothing
// is reported and nothing is kept for later.
class Achivementer : public engine::Component {
 public:
  std::string Ach1Code;
  std::string Ach2Code;
  bool Starts = false;
  bool Once = false;

  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void Report();

  static void Describe(engine::TypeBuilder<Achivementer>& t) {
    ENGINE_FIELDS(t, Ach1Code, Ach2Code, Starts, Once);
  }
};
