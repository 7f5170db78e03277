#pragma once
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A clickable element: its press bindings run on click. While pressed it tints its object's graphic.
class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  std::vector<Ref<GameObject>> onClickTargets;
  std::vector<std::string> onClickMessages;
  std::vector<std::string> onClickArguments;
  int clicks = 0;  // how often it was clicked
  bool pressed() const { return pressed_; }

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerClick(const PointerEventData&) override;
  static void Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("pressedColor", &Button::pressedColor)
        .Field("onClickTargets", &Button::onClickTargets)
        .Field("onClickMessages", &Button::onClickMessages)
        .Field("onClickArguments", &Button::onClickArguments);
  }

 private:
  bool pressed_ = false;
  Color normal_;
};

// A press-and-hold control (pedals, steering buttons): its down bindings run on press, its up
// bindings on release, wherever the pointer is by then.
class EventTrigger : public Component, public PointerHandler {
 public:
  std::vector<Ref<GameObject>> pointerDownTargets;
  std::vector<std::string> pointerDownMessages;
  std::vector<std::string> pointerDownArguments;
  std::vector<Ref<GameObject>> pointerUpTargets;
  std::vector<std::string> pointerUpMessages;
  std::vector<std::string> pointerUpArguments;
  bool held = false;

  void OnPointerDown(const PointerEventData&) override {
    held = true;
    InvokeBindings(pointerDownTargets, pointerDownMessages, pointerDownArguments);
  }
  void OnPointerUp(const PointerEventData&) override {
    held = false;
    InvokeBindings(pointerUpTargets, pointerUpMessages, pointerUpArguments);
  }
  static void Describe(TypeBuilder<EventTrigger>& t) {
    t.Field("pointerDownTargets", &EventTrigger::pointerDownTargets)
        .Field("pointerDownMessages", &EventTrigger::pointerDownMessages)
        .Field("pointerDownArguments", &EventTrigger::pointerDownArguments)
        .Field("pointerUpTargets", &EventTrigger::pointerUpTargets)
        .Field("pointerUpMessages", &EventTrigger::pointerUpMessages)
        .Field("pointerUpArguments", &EventTrigger::pointerUpArguments);
  }
};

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
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChangedTargets", &Slider::onValueChangedTargets)
        .Field("onValueChangedMessages", &Slider::onValueChangedMessages);
  }

 private:
  void FromPointer(const PointerEventData& e);
  void UpdateVisuals();
};

// A window onto larger content: drags move the content, kept inside the view, and what lies outside
// the view is clipped.
class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;

  void OnDrag(const PointerEventData& e) override;
  static void Describe(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical);
  }
};

}  // namespace engine
