#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The root of a screen-space user interface, drawn over every camera. Canvases draw by sorting order,
// then in the order they were enabled; inside one, elements draw in sibling order (later on top).
// Those with `overImmediateMode` (the ad layer's windows) draw after the immediate-mode pass, over
// everything the game draws, and take the pointer before it. Its CanvasScaler, if any, gives the pixels
// per canvas unit.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool overImmediateMode = false;
  float scaleFactor() const;

  void OnEnable() override { Registry<Canvas>::Add(this); }
  void OnDisable() override { Registry<Canvas>::Remove(this); }
  static void Describe(TypeBuilder<Canvas>& t) { ENGINE_FIELDS(t, sortingOrder, overImmediateMode); }
};

}  // namespace engine
