#pragma once
#include "engine/core/Engine.h"

// Level set-up: switches on the one mission state and the one vehicle the store asks for.
class SelectStateAndCar : public engine::Component {
 public:
  engine::Ref<engine::Transform> States;
  engine::Ref<engine::Transform> vehicles;
  int MaxState = 0;
  int CurrentState = 0;

  void Start() override;
  static void Describe(engine::TypeBuilder<SelectStateAndCar>& t) {
    ENGINE_FIELDS(t, States, vehicles, MaxState, CurrentState);
  }
};
