#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"

// A press-and-hold on-screen control of the canvas kind: its value ramps towards 1 while held and back
// to 0 when released, so a tap gives a short, soft input.
class TolvaUIController : public engine::Component, public engine::PointerHandler {
 public:
  float input = 0;
  float sensitivity = 3.0f;
  bool pressing = false;

  void OnPointerDown(const engine::PointerEventData&) override { pressing = true; }
  void OnPointerUp(const engine::PointerEventData&) override { pressing = false; }
  void Update() override;

  static void Describe(engine::TypeBuilder<TolvaUIController>& t) {
    ENGINE_FIELDS(t, input, sensitivity, pressing);
  }
};
