#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "game/common/VehicleHooks.h"

// Shows the way in a level without a story director: every `Interval` seconds, while the marker below
// it (an `ArrowChild`) was on screen, it sends an `Arrow` along `Path` at `Speed`, growing to
// `ScaleFactor`.
class GuideArrows : public engine::Component, public ArrowSpawnHook {
 public:
  std::vector<engine::Ref<engine::Transform>> Path;
  engine::TemplateRef Arrow;
  float Interval = 2;
  float Speed = 0.1f;
  float ScaleFactor = 3;

  void Update() override;

  static void Describe(engine::TypeBuilder<GuideArrows>& t) {
    ENGINE_FIELDS(t, Path, Arrow, Interval, Speed, ScaleFactor, Work);
  }

 private:
  float wait_ = 0;
};
