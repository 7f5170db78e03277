#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "game/common/VehicleHooks.h"

// The story levels' arrow director, on a marker whose child carries the visibility probe: while the
// probe reports the marker on screen it sends an `Arrow` along `Path` every `Waiter` seconds, coloured
// `myColor`. A request that comes while a cycle waits is dropped, not queued.
class DirectorScript : public engine::Component, public ArrowSpawnHook {
 public:
  std::vector<engine::Ref<engine::Transform>> Path;
  float Speed = 0.25f;
  float Scale = 1;
  engine::Color myColor = engine::Color::white();
  float Waiter = 1;
  engine::TemplateRef Arrow;

  void Update() override;
  // One arrow cycle at once, whether or not one is running.
  void Trigger();

  static void Describe(engine::TypeBuilder<DirectorScript>& t) {
    ENGINE_FIELDS(t, Path, Speed, Scale, myColor, Waiter, Arrow, Work);
    t.Message("Trigger", &DirectorScript::Trigger);
  }

 private:
  engine::Routine Cycle();
  bool LoopBool = true;  // a new arrow may be sent
};
