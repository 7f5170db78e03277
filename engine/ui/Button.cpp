/*
 * Tints the graphic between press and release and runs the bindings on click, which EventSystem
 * sends after the release, when the colour is already restored.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Bindings.h"

namespace engine {

void Button::OnPointerDown(const PointerEventData&) {
  if (!interactable) return;
  pressed_ = true;
  if (Graphic* g = GetComponent<Graphic>()) {
    normal_ = g->color;
    g->color = {normal_.r * pressedColor.r, normal_.g * pressedColor.g, normal_.b * pressedColor.b,
                normal_.a * pressedColor.a};
  }
}

void Button::OnPointerUp(const PointerEventData&) {
  // Tests pressed_ and not interactable, so a button disabled while held still gets its colour
  // back.
  if (!pressed_) return;
  pressed_ = false;
  if (Graphic* g = GetComponent<Graphic>()) g->color = normal_;
}

void Button::OnPointerClick(const PointerEventData&) {
  if (!interactable) return;
  ++clicks;
  InvokeBindings(onClickTargets, onClickMessages, onClickArguments);
}

}  // namespace engine
