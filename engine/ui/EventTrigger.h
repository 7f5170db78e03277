#pragma once
#include <string>
#include <vector>

#include "engine/ui/Bindings.h"
#include "engine/ui/EventSystem.h"

namespace engine {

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
    ENGINE_FIELDS(t, pointerDownTargets, pointerDownMessages, pointerDownArguments, pointerUpTargets,
                  pointerUpMessages, pointerUpArguments);
  }
};

}  // namespace engine
