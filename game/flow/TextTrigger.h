#pragma once
#include <string>

#include "engine/core/Engine.h"

namespace engine {
class Collider;
}

// A trigger volume that shows its text key on "InfoText" the first time the player drives in.
class TextTrigger : public engine::Component {
 public:
  std::string s;
  bool once = false;

  void OnTriggerEnter(engine::Collider* other) override;
  static void Describe(engine::TypeBuilder<TextTrigger>& t) {
    ENGINE_FIELDS(t, s, once);
    t.LooksUpObject("InfoText");
  }
};
