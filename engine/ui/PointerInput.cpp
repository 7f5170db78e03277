#include "engine/ui/PointerInput.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void PointerInput::BeginFrame() {
  if (captured && captured()) {
    // Released far off every element, so nothing under the finger counts it as a click.
    if (!wasCaptured_)
      for (int i = 0; i < Input::touchCount(); ++i)
        EventSystem::PointerUp(Input::GetTouch(i).fingerId, {-1e6f, -1e6f});
    wasCaptured_ = true;
    return;
  }
  wasCaptured_ = false;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began: EventSystem::PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: EventSystem::PointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: EventSystem::PointerUp(t.fingerId, t.position); break;
    }
  }
}

}  // namespace engine
