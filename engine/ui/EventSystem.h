#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;  // 0 the mouse (or first touch), then touches by their order
  Vector2 position;   // screen pixels, origin at the bottom left
  Vector2 pressPosition;
  Vector2 delta;  // since the previous event of this pointer
};

// What an element does with pointer events. A component takes them by deriving from this as well.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
};

// Routes pointer events to the user interface. A press goes to the topmost element under it that
// stops pointers (a graphic with raycastTarget), or rather to the nearest component at or above that
// element that handles pointers; that component then gets the pointer's drags and its release, and a
// click when the release is over it again. Each pointer is routed on its own (multi-touch).
class EventSystem {
 public:
  static void PointerDown(int pointerId, Vector2 screenPosition);
  static void PointerMove(int pointerId, Vector2 screenPosition);
  static void PointerUp(int pointerId, Vector2 screenPosition);
  // The object whose component would take a press at this point, or null.
  static GameObject* HandlerAt(Vector2 screenPosition);
  // Whether a pointer is over an element that stops pointers (game code ignores such touches).
  static bool IsPointerOverGameObject(Vector2 screenPosition);
  // Whether the element that would take a press at this point draws over the immediate-mode pass (an
  // ad's window): the controls drawn under it must not take that press either.
  static bool IsPointerOverOverlay(Vector2 screenPosition);
  static void Reset();

  // For the immediate-mode pass: presses and releases of the last frames, top-left origin.
  struct Press {
    int pointerId;
    Vector2 down, up;  // GUI coordinates (origin top left)
    bool released;
    bool used;
    int64_t frame;
  };
  static std::vector<Press>& presses();
};

}  // namespace engine
