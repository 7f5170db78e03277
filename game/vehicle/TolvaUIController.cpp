/*
 * Moves both kinds of held control through one shared ramp, so equal sensitivities respond alike.
 */
#include "game/vehicle/TolvaUIController.h"

#include "game/vehicle/TolvaWidgetController.h"

using namespace engine;

namespace {
// At sensitivity 3 the full travel takes a third of a second.
float Ramp(float input, bool pressing, float sensitivity) {
  float step = Time::deltaTime() * sensitivity;
  return Mathf::Clamp01(input + (pressing ? step : -step));
}
}  // namespace

void TolvaUIController::Update() { input = Ramp(input, pressing, sensitivity); }
void TolvaWidgetController::Update() { input = Ramp(input, pressing, sensitivity); }
