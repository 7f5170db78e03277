#pragma once
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A value between a minimum and a maximum, set by pressing or dragging along its rectangle. It moves
// its fill's right anchor and its handle's anchors to the value, and reports changes to its bindings
// (the value as the argument).
class Slider : public Component, public PointerHandler {
 public:
  float minValue = 0, maxValue = 1, value = 0;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<Ref<GameObject>> onValueChangedTargets;
  std::vector<std::string> onValueChangedMessages;

  float normalizedValue() const {
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0;
  }
  void SetValue(float v);
  void Start() override { UpdateVisuals(); }
  void OnPointerDown(const PointerEventData& e) override { FromPointer(e); }
  void OnDrag(const PointerEventData& e) override { FromPointer(e); }
  static void Describe(TypeBuilder<Slider>& t) {
    ENGINE_FIELDS(t, minValue, maxValue, value, wholeNumbers, fillRect, handleRect, onValueChangedTargets,
                  onValueChangedMessages);
  }

 private:
  void FromPointer(const PointerEventData& e);
  void UpdateVisuals();
};

}  // namespace engine
