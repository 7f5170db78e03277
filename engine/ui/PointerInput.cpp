#include "engine/ui/PointerInput.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// The fingers as the devices give them: while the game's input is blocked, the layer over it (a
// full-screen window of the interface) still takes presses.
void PointerInput::BeginFrame() {
  const std::vector<Touch>& touches = Input::unblocked().touches;
  bool held = captured && captured();
  bool covered = held || Input::blocked();
  // Released far off every element, so nothing under the finger counts it as a click; the finger's
  // later moves and its release then belong to no element.
  if (covered && !wasCovered_)
    for (const Touch& t : touches) EventSystem::PointerUp(t.fingerId, {-1e6f, -1e6f});
  wasCovered_ = covered;
  if (held) return;
  for (const Touch& t : touches) {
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
