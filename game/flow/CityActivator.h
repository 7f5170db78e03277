#pragma once
#include "engine/core/Engine.h"

// Switches the level's environment on before anything of the scene starts.
class CityActivator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Environment;

  void Awake() override;
  static void Describe(engine::TypeBuilder<CityActivator>& t) { ENGINE_FIELDS(t, Environment); }
};
