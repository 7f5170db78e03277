#pragma once
#include <functional>

#include "engine/core/Engine.h"

namespace engine {

// Hands the frame's touches (the mouse is finger 0) to the user interface's pointer routing. Add it
// after the input system, so it reads this frame's record.
class PointerInput : public EngineSystem {
 public:
  explicit PointerInput(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }
  ~PointerInput() override { engine_.RemoveSystem(this); }
  void BeginFrame() override;

  // While it returns true, a layer over everything (a full-screen ad) holds the pointers: the user
  // interface gets none, and a press it was holding is let go without a click. While the game's input
  // is blocked (Input::blocked()) presses held from before are let go the same way, and new ones still
  // reach the interface: the window on top that blocks it takes them.
  std::function<bool()> captured;

 private:
  Engine& engine_;
  bool wasCovered_ = false;
};

}  // namespace engine
