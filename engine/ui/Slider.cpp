/*
 * Turns a pointer position or a set value into a limited slider value, moves the fill and handle
 * through their anchors, and runs the bindings only on a change.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Bindings.h"

namespace engine {

void Slider::SetValue(float v) {
  // Ordering the bounds lets a reversed range, with minValue above maxValue, work too.
  v = Mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (!changed) return;
  // Each message gets the same text, such as "0.500000" for 0.5.
  std::vector<std::string> args(onValueChangedMessages.size(), std::to_string(value));
  InvokeBindings(onValueChangedTargets, onValueChangedMessages, args);
}

void Slider::FromPointer(const PointerEventData& e) {
  ScreenRect r = LayoutOf(gameObject()).rect;
  if (r.width <= 0) return;
  float t = Mathf::Clamp01((e.position.x - r.x) / r.width);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
  float t = Mathf::Clamp01(normalizedValue());
  if (fillRect) fillRect->anchorMax.x = t;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

}  // namespace engine
