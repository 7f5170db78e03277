#include "engine/ui/PointerInput.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void PointerInput::BeginFrame() {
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
