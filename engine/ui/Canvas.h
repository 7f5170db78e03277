#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The root of a screen-space user interface, drawn over every camera. Canvases draw by sorting order,
// then in the order they were enabled; inside one, elements draw in sibling order (later on top).
// Its CanvasScaler, if any, gives the pixels per canvas unit.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  float scaleFactor() const;

  void OnEnable() override { Registry<Canvas>::Add(this); }
  void OnDisable() override { Registry<Canvas>::Remove(this); }
  static void Describe(TypeBuilder<Canvas>& t) { ENGINE_FIELDS(t, sortingOrder); }
};

}  // namespace engine
