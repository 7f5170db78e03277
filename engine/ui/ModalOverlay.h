#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

// A window that covers the screen and takes the player's input while it is up, as a full-screen ad does
// on a phone: the run keeps input from the game meanwhile (InputSystem::blocked asks Shown()), and the
// window's own buttons still take presses. Put it on a canvas that draws over the immediate-mode pass.
class ModalOverlay : public Component {
 public:
  void OnEnable() override { Registry<ModalOverlay>::Add(this); }
  void OnDisable() override { Registry<ModalOverlay>::Remove(this); }
  static bool Shown() { return !Registry<ModalOverlay>::items().empty(); }
  static void Describe(TypeBuilder<ModalOverlay>&) {}
};

}  // namespace engine
