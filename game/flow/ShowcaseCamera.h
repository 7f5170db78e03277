#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Frames the menu's showcase vehicle for the screen it is drawn on: from where the camera stands, it
// looks so that the target lands at (screenX, screenY) of a landscape screen (beside the menu's button
// column) or at the centre across of a portrait one (above the buttons), and widens the view on narrow
// screens so the vehicle's length still fits across.
class ShowcaseCamera : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float screenX = 0.62f;  // fractions of the screen from the bottom left
  float screenY = 0.42f;
  float portraitScreenY = 0.55f;
  float minHorizontalFov = 62.0f;  // degrees
  float fieldOfView = 50.0f;       // vertical, where the screen is wide enough

  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<ShowcaseCamera>& t) {
    ENGINE_FIELDS(t, target, screenX, screenY, portraitScreenY, minHorizontalFov, fieldOfView);
  }
};
