#include "game/level/DriveModeKeys.h"

#include "engine/input/Input.h"
#include "game/vehicle/GearShifter.h"

using namespace engine;

void DriveModeKeys::Update() {
  const char* message = Input::GetKeyDown(KeyCode::Alpha1)   ? "Normal"
                        : Input::GetKeyDown(KeyCode::Alpha2) ? "High"
                        : Input::GetKeyDown(KeyCode::Alpha3) ? "Reverse"
                                                             : nullptr;
  GameObject* target = shifter.get();
  if (!message || !target) return;
  // The selector looks for its vehicle when it starts, which may be before the set-up chose one.
  if (auto* g = target->GetComponent<GearShifter>(); g && !g->myCar)
    if (GameObject* player = GameObject::FindWithTag("Player"))
      g->myCar = player->GetComponent<TolvaCarControllerV2>();
  target->SendMessage(message);
}

REGISTER_COMPONENT(DriveModeKeys);
