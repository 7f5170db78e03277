#pragma once
#include <vector>

#include "engine/core/Engine.h"

// A guide arrow: glides along `Path` at `Speed` (path fraction per second), level, growing to
// `ScaleFactor` at the middle and shrinking to nothing at the end, where it is destroyed.
class ArrowScript : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> Path;
  float Speed = 0.25f;
  float ScaleFactor = 1;
  float Pos = 0;
  float Scaler = 0;

  void Update() override;

  static void Describe(engine::TypeBuilder<ArrowScript>& t) {
    ENGINE_FIELDS(t, Path, Speed, ScaleFactor, Pos, Scaler);
  }
};

// Whether the main camera would draw an object at this transform this frame: inside its view and far
// clip, counting the object's scale as its size.
bool SeenByMainCamera(const engine::Transform& t);

// On a guide-arrow marker: while the main camera sees it, lets the spawner on its parent work.
class ArrowChild : public engine::Component {
 public:
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<ArrowChild>&) {}
};

// A debugging probe: logs "rendered" each frame the main camera sees its object.
class CheckVisible : public engine::Component {
 public:
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<CheckVisible>&) {}
};
