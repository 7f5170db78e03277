#pragma once
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A window onto larger content: drags move the content, kept inside the view, and what lies outside
// the view is clipped.
class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;

  void OnDrag(const PointerEventData& e) override;
  static void Describe(TypeBuilder<ScrollRect>& t) { ENGINE_FIELDS(t, content, horizontal, vertical); }
};

}  // namespace engine
