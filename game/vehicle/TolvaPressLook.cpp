/*
 * Reads the value of whichever control shares its object, the canvas kind first, and works from
 * the scale and colour saved at Start, so the effect never builds up from frame to frame.
 */
#include "game/vehicle/TolvaPressLook.h"

#include "game/vehicle/TolvaUIController.h"
#include "game/vehicle/TolvaWidgetController.h"

using namespace engine;

void TolvaPressLook::Start() {
  scale_ = transform()->localScale();
  image_ = GetComponent<Image>();
  if (image_) color_ = image_->color;
}

void TolvaPressLook::LateUpdate() {
  float held = 0;
  if (auto* ui = GetComponent<TolvaUIController>())
    held = ui->input;
  else if (auto* widget = GetComponent<TolvaWidgetController>())
    held = widget->input;
  // At half press the default scale is 0.95.
  transform()->SetLocalScale(scale_ * Mathf::Lerp(1.0f, pressedScale, held));
  if (image_) {
    float k = Mathf::Lerp(1.0f, pressedShade, held);
    image_->color = Color(color_.r * k, color_.g * k, color_.b * k, color_.a);
  }
}
