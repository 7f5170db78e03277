/*
 * Turns a number key pressed in this frame into a message for the shifter; of several pressed
 * together, the lowest number wins.
 */
#include "game/level/DriveModeKeys.h"

#include "engine/input/Input.h"

using namespace engine;

void DriveModeKeys::Update() {
  const char* message = Input::GetKeyDown(KeyCode::Alpha1)   ? "Normal"
                        : Input::GetKeyDown(KeyCode::Alpha2) ? "High"
                        : Input::GetKeyDown(KeyCode::Alpha3) ? "Reverse"
                                                             : nullptr;
  if (GameObject* target = shifter.get(); message && target) target->SendMessage(message);
}
