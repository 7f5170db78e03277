#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Layout of a UI element inside its parent's rectangle. The anchors are fractions of the parent's
// rectangle; the element's pivot sits at the anchors' point plus the anchored position, which is the
// object's local position (x, y), so scene files place elements with "position". Sizes are in canvas
// units; the canvas scale factor turns them into pixels. An element without one lays out as if it had
// the defaults: centred anchors and pivot, 100 × 100.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  Vector2 anchoredPosition() const {
    Vector3 p = transform()->localPosition();
    return {p.x, p.y};
  }
  void SetAnchoredPosition(Vector2 p) {
    transform()->SetLocalPosition({p.x, p.y, transform()->localPosition().z});
  }

  static void Describe(TypeBuilder<RectTransform>& t) {
    ENGINE_FIELDS(t, anchorMin, anchorMax, pivot, sizeDelta);
  }
};

// A rectangle in screen pixels, origin at the bottom left.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// Where an element lands on the screen now: its rectangle in pixels and its pixels per canvas unit.
struct ElementLayout {
  ScreenRect rect;
  Vector2 scale{1, 1};
};
// Null objects and objects outside any canvas give an empty layout.
ElementLayout LayoutOf(const GameObject* element);

// Every active element of every enabled canvas in drawing order (the canvases under the immediate-mode
// pass, then those over it, each group by sorting order; each tree depth first in sibling order), with
// its layout and the clip of the scroll views around it.
struct UiElement {
  GameObject* object;
  ElementLayout layout;
  ScreenRect clip;                 // width 0: none
  bool overImmediateMode = false;  // its canvas draws over the immediate-mode pass
};
std::vector<UiElement> CollectUiElements();

}  // namespace engine
