#pragma once
#include <string>
#include <vector>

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
  static void Describe(TypeBuilder<Canvas>& t) { t.Field("sortingOrder", &Canvas::sortingOrder); }
};

// What every drawn element shares: a colour and whether pointer events stop at it.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

// Runs press bindings set from scene files: target objects and, at the same index, the message to send
// them and an optional argument written as text ("3", "0.5", "true", "Level2"), converted to what the
// receiving handler takes. An absent target is skipped.
void InvokeBindings(const std::vector<Ref<GameObject>>& targets, const std::vector<std::string>& messages,
                    const std::vector<std::string>& arguments);

}  // namespace engine
