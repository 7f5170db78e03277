#pragma once
#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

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
    ENGINE_FIELDS(t, interactable, pressedColor, onClickTargets, onClickMessages, onClickArguments);
  }

 private:
  bool pressed_ = false;
  Color normal_;
};

}  // namespace engine
