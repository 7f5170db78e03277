#pragma once
#include "engine/core/Engine.h"

// The same press-and-hold control for the widget toolkit, pressed and released through OnPress.
class TolvaWidgetController : public engine::Component {
 public:
  float input = 0;
  float sensitivity = 3.0f;
  bool pressing = false;

  void OnPress(bool isPressed) { pressing = isPressed; }
  void Update() override;

  static void Describe(engine::TypeBuilder<TolvaWidgetController>& t) {
    ENGINE_FIELDS(t, input, sensitivity, pressing);
    t.Message("OnPress", &TolvaWidgetController::OnPress);
  }
};
