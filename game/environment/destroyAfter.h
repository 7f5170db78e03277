#pragma once
#include "engine/core/Engine.h"

// Removes its object `destroyTime` seconds after it was added. Past 5 s it also drops the capsule
// collider of the third child (a fallen tree's trunk stops blocking the way before the tree goes).
class destroyAfter : public engine::Component {
 public:
  float destroyTime = 8;
  float timer = 0;

  void Update() override;

  static void Describe(engine::TypeBuilder<destroyAfter>& t) { ENGINE_FIELDS(t, destroyTime, timer); }

 private:
  bool gone_ = false;
};
