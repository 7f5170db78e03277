#pragma once
#include "engine/core/Engine.h"

namespace engine {

// Hands the frame's touches (the mouse is finger 0) to the user interface's pointer routing. Add it
// after the input system, so it reads this frame's record.
class PointerInput : public EngineSystem {
 public:
  explicit PointerInput(Engine& engine) : engine_(engine) { engine_.AddSystem(this); }
  ~PointerInput() override { engine_.RemoveSystem(this); }
  void BeginFrame() override;

 private:
  Engine& engine_;
};

}  // namespace engine
