#include "engine/ui/ScrollRect.h"

namespace engine {

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!content) return;
  ElementLayout view = LayoutOf(gameObject());
  ElementLayout inner = LayoutOf(content->gameObject());
  Vector2 p = content->anchoredPosition();
  Vector2 d{horizontal ? e.delta.x / view.scale.x : 0, vertical ? e.delta.y / view.scale.y : 0};
  // Keep the content covering the view: its edges never come inside the view's.
  auto limit = [](float delta, float viewMin, float viewSize, float innerMin, float innerSize, float scale) {
    float lo = (viewMin + viewSize) - (innerMin + innerSize);  // moving left/down until the far edges meet
    float hi = viewMin - innerMin;
    if (innerSize <= viewSize) return 0.0f;
    return Mathf::Clamp(delta * scale, lo, hi) / scale;
  };
  d.x = limit(d.x, view.rect.x, view.rect.width, inner.rect.x, inner.rect.width, view.scale.x);
  d.y = limit(d.y, view.rect.y, view.rect.height, inner.rect.y, inner.rect.height, view.scale.y);
  content->SetAnchoredPosition(p + d);
}

}  // namespace engine
