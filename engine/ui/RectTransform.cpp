/*
 * Works out where elements land on screen by carrying a coordinate space from a canvas down its
 * tree. CanvasSpace builds the root from the screen size, ChildSpace derives each child's space
 * from its parent's, and RectOf turns a space into pixels. CollectUiElements does this for whole
 * trees, while LayoutOf climbs from one element to the nearest canvas and replays that chain
 * downwards. Results are computed afresh on each call, so they reflect the transforms at that
 * moment.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {

struct Space {
  Vector2 scale, origin;  // pixels = origin + scale × local
  Vector2 size, pivot;    // the element's size in units and its pivot
};

Space ChildSpace(const Space& parent, const GameObject* child) {
  static const RectTransform defaults;
  const RectTransform* rt = child->GetComponent<RectTransform>();
  if (!rt) rt = &defaults;
  // Local coordinates start at the parent's pivot, so its lower corner lies at minus pivot times
  // size.
  Vector2 parentMin{-parent.pivot.x * parent.size.x, -parent.pivot.y * parent.size.y};
  Vector2 aMin{parentMin.x + rt->anchorMin.x * parent.size.x, parentMin.y + rt->anchorMin.y * parent.size.y};
  Vector2 aMax{parentMin.x + rt->anchorMax.x * parent.size.x, parentMin.y + rt->anchorMax.y * parent.size.y};
  Vector3 lp = child->transform()->localPosition();
  Vector3 ls = child->transform()->localScale();
  Space s;
  // Anchors set apart stretch the element: in a parent 800 wide, anchors 0 and 1 with a sizeDelta
  // of -20 give 780. Anchors that coincide leave sizeDelta as the size.
  s.size = {aMax.x - aMin.x + rt->sizeDelta.x, aMax.y - aMin.y + rt->sizeDelta.y};
  s.pivot = rt->pivot;
  Vector2 at{aMin.x + (aMax.x - aMin.x) * rt->pivot.x + lp.x,
             aMin.y + (aMax.y - aMin.y) * rt->pivot.y + lp.y};
  // Only the parent's scale moves the origin; the child's own scale affects its rectangle and its
  // descendants.
  s.origin = {parent.origin.x + parent.scale.x * at.x, parent.origin.y + parent.scale.y * at.y};
  s.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  return s;
}

ScreenRect RectOf(const Space& s) {
  float x0 = s.origin.x - s.scale.x * s.pivot.x * s.size.x;
  float y0 = s.origin.y - s.scale.y * s.pivot.y * s.size.y;
  float x1 = x0 + s.scale.x * s.size.x, y1 = y0 + s.scale.y * s.size.y;
  // A negative scale swaps the corners, so they are reordered to keep width and height
  // non-negative.
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

Space CanvasSpace(const Canvas& c) {
  float s = c.scaleFactor();
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // At scale 2 a 1920-pixel screen is 960 units wide; the origin sits mid-screen with a centred
  // pivot, so the rectangle is exactly the screen.
  return {{s, s}, {w / 2, h / 2}, {w / s, h / s}, {0.5f, 0.5f}};
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  // A width of 0 in the incoming clip means no clip yet.
  if (a.width <= 0) return b;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(GameObject* o, const Space& space, ScreenRect clip, bool over, std::vector<UiElement>& out) {
  UiElement e{o, {RectOf(space), space.scale}, clip, over};
  out.push_back(e);
  // The view was added with the outer clip; only its descendants get the narrower one. Zero width
  // would read as no clip, hence the tiny value below.
  if (ScrollRect* sr = o->GetComponent<ScrollRect>(); sr && sr->enabled()) {
    clip = Intersect(clip, e.layout.rect);
    if (clip.width <= 0) clip.width = 0.001f;  // a collapsed view hides its content
  }
  for (Transform* c : o->transform()->children()) {
    GameObject* child = c->gameObject();
    if (!child->activeSelf()) continue;
    Walk(child, ChildSpace(space, child), clip, over, out);
  }
}

}  // namespace

std::vector<UiElement> CollectUiElements() {
  std::vector<Canvas*> canvases = Registry<Canvas>::items();
  // A canvas inside another draws as part of it.
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                [](Canvas* c) {
                                  Transform* p = c->transform()->parent();
                                  return p && p->gameObject()->GetComponentInParent<Canvas>();
                                }),
                 canvases.end());
  // Canvases under the immediate-mode pass come first; the stable sort keeps registry order for
  // equal sortingOrder.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
    if (a->overImmediateMode != b->overImmediateMode) return b->overImmediateMode;
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<UiElement> out;
  for (Canvas* c : canvases) Walk(c->gameObject(), CanvasSpace(*c), {}, c->overImmediateMode, out);
  return out;
}

ElementLayout LayoutOf(const GameObject* element) {
  if (!element) return {};
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = element->transform(); t; t = t->parent()) {
    if (const Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
      canvas = c;
      break;
    }
    chain.push_back(t->gameObject());
  }
  if (!canvas) return {};
  Space s = CanvasSpace(*canvas);
  // The chain was gathered from the element upwards, so it is read backwards to apply parents
  // before children.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = ChildSpace(s, *it);
  return {RectOf(s), s.scale};
}

}  // namespace engine
