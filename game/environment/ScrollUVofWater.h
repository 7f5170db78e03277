#pragma once
#include "engine/core/Engine.h"

// Scrolls the main texture of its object's material with the level's game time.
class ScrollUVofWater : public engine::Component {
 public:
  float scrollSpeed_X = 0.5f;
  float scrollSpeed_Y = 0.5f;

  void Update() override;

  static void Describe(engine::TypeBuilder<ScrollUVofWater>& t) {
    ENGINE_FIELDS(t, scrollSpeed_X, scrollSpeed_Y);
  }
};
