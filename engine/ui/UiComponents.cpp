/*
 * Turns trees of canvas objects into pixel rectangles and carries pointer events to the components
 * in them. Walk goes down from a canvas, handing a Space from parent to child through ChildSpace,
 * and lists elements in drawing order; LayoutOf repeats that arithmetic for one element. The event
 * functions search the list from its end, remember the pressed object by pointer id and call its
 * handlers until release. Buttons and sliders report through InvokeBindings, which converts text
 * arguments to the type the target's message takes. Layout is worked out afresh on each call, so
 * nothing needs invalidating when an element moves.
 */
#include <algorithm>
#include <charconv>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiElements.h"

namespace engine {

// A missing scaler or a factor of zero or less counts as 1, because CanvasSpace divides the screen
// size by this result.
float Canvas::scaleFactor() const {
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  return s && s->scaleFactor > 0 ? s->scaleFactor : 1.0f;
}

namespace {

// Local coordinates are measured from the pivot, so origin is the pixel position of the pivot, not
// of a corner.
struct Space {
  Vector2 scale, origin;  // pixels = origin + scale × local
  Vector2 size, pivot;    // the element's size in units and its pivot
};

// Anchors are fractions of the parent's size, sizeDelta is added to the span between them, and
// localPosition shifts the pivot from its place in that span. In a parent 800 units wide with
// pivot 0.5, anchors 0 and 1 lie at -400 and 400; a sizeDelta of -20 gives a width of 780.
Space ChildSpace(const Space& parent, const GameObject* child) {
  static const RectTransform defaults;
  const RectTransform* rt = child->GetComponent<RectTransform>();
  if (!rt) rt = &defaults;
  Vector2 parentMin{-parent.pivot.x * parent.size.x, -parent.pivot.y * parent.size.y};
  Vector2 aMin{parentMin.x + rt->anchorMin.x * parent.size.x, parentMin.y + rt->anchorMin.y * parent.size.y};
  Vector2 aMax{parentMin.x + rt->anchorMax.x * parent.size.x, parentMin.y + rt->anchorMax.y * parent.size.y};
  Vector3 lp = child->transform()->localPosition();
  Vector3 ls = child->transform()->localScale();
  Space s;
  s.size = {aMax.x - aMin.x + rt->sizeDelta.x, aMax.y - aMin.y + rt->sizeDelta.y};
  s.pivot = rt->pivot;
  Vector2 at{aMin.x + (aMax.x - aMin.x) * rt->pivot.x + lp.x,
             aMin.y + (aMax.y - aMin.y) * rt->pivot.y + lp.y};
  // The pivot is placed with the parent's scale alone; the child's own scale acts on its size and
  // its descendants.
  s.origin = {parent.origin.x + parent.scale.x * at.x, parent.origin.y + parent.scale.y * at.y};
  s.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
  return s;
}

// A negative scale mirrors the corners, so they are put back in order: origin 100, scale -1, pivot
// 0 and size 50 give x 50 and width 50.
ScreenRect RectOf(const Space& s) {
  float x0 = s.origin.x - s.scale.x * s.pivot.x * s.size.x;
  float y0 = s.origin.y - s.scale.y * s.pivot.y * s.size.y;
  float x1 = x0 + s.scale.x * s.size.x, y1 = y0 + s.scale.y * s.size.y;
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// The canvas fills the screen whatever its own rectangle says: 1920 pixels at scale 2 are 960
// units, with the pivot at the centre.
Space CanvasSpace(const Canvas& c) {
  float s = c.scaleFactor();
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {{s, s}, {w / 2, h / 2}, {w / s, h / s}, {0.5f, 0.5f}};
}

// A width of zero in the first rectangle means no clip yet, so the second is taken whole.
// Rectangles that do not meet also give zero, which the caller must keep from reading as "no
// clip".
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  if (a.width <= 0) return b;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The clip is passed by value, so narrowing it for one subtree leaves the siblings' clip alone.
void Walk(GameObject* o, const Space& space, ScreenRect clip, std::vector<UiElement>& out) {
  UiElement e{o, {RectOf(space), space.scale}, clip};
  out.push_back(e);
  if (ScrollRect* sr = o->GetComponent<ScrollRect>(); sr && sr->enabled()) {
    // The element was listed before this step, so a scroll view's own graphic keeps the outer
    // clip.
    clip = Intersect(clip, e.layout.rect);
    if (clip.width <= 0) clip.width = 0.001f;  // a collapsed view hides its content
  }
  for (Transform* c : o->transform()->children()) {
    GameObject* child = c->gameObject();
    if (!child->activeSelf()) continue;
    Walk(child, ChildSpace(space, child), clip, out);
  }
}

}  // namespace

std::vector<UiElement> CollectUiElements() {
  std::vector<Canvas*> canvases = Registry<Canvas>::items();
  // A canvas inside another draws as part of it.
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                [](Canvas* c) {
                                  // The search starts at the parent, or a canvas would find itself
                                  // and be removed.
                                  Transform* p = c->transform()->parent();
                                  return p && p->gameObject()->GetComponentInParent<Canvas>();
                                }),
                 canvases.end());
  // Canvases of equal order keep their registry order, so their stacking does not flicker between
  // calls.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiElement> out;
  for (Canvas* c : canvases) Walk(c->gameObject(), CanvasSpace(*c), {}, out);
  return out;
}

// Climbs to the first canvas at or above the element, then applies ChildSpace back down the path.
// A null element or one under no canvas gets a default layout.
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
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = ChildSpace(s, *it);
  return {RectOf(s), s.scale};
}

// The lists run in parallel and stop at the shorter of targets and messages; a missing argument
// counts as empty text.
void InvokeBindings(const std::vector<Ref<GameObject>>& targets, const std::vector<std::string>& messages,
                    const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < targets.size() && i < messages.size(); ++i) {
    GameObject* target = targets[i].get();
    if (!target) continue;
    const std::string& text = i < arguments.size() ? arguments[i] : std::string();
    int argIndex = 0;
    // The first component that knows the message decides the argument's type.
    for (auto& c : target->components())
      if (const MessageHandler* h = c->type().FindMessage(messages[i])) {
        argIndex = h->argIndex;
        break;
      }
    MessageArg arg;
    switch (argIndex) {
      case 1: arg = text == "true" || text == "1"; break;
      case 2: {
        int v = 0;
        // Parsing stops at the first character that does not fit, so "3.000000" gives 3, and text
        // that is no number leaves 0.
        std::from_chars(text.data(), text.data() + text.size(), v);
        arg = v;
        break;
      }
      case 3: {
        float v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        arg = v;
        break;
      }
      case 4: arg = text; break;
      default: break;
    }
    target->SendMessage(messages[i], arg);
  }
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!interactable) return;
  pressed_ = true;
  if (Graphic* g = GetComponent<Graphic>()) {
    normal_ = g->color;
    g->color = {normal_.r * pressedColor.r, normal_.g * pressedColor.g, normal_.b * pressedColor.b,
                normal_.a * pressedColor.a};
  }
}

// Tests pressed_ and not interactable, so a button disabled during a press still gets its colour
// back.
void Button::OnPointerUp(const PointerEventData&) {
  if (!pressed_) return;
  pressed_ = false;
  if (Graphic* g = GetComponent<Graphic>()) g->color = normal_;
}

void Button::OnPointerClick(const PointerEventData&) {
  if (!interactable) return;
  ++clicks;
  InvokeBindings(onClickTargets, onClickMessages, onClickArguments);
}

// The limits are ordered first, so a minimum above the maximum still clamps. Change is judged
// after clamping and rounding: with whole numbers, dragging from 2.1 to 2.3 stays at 2 and reports
// nothing.
void Slider::SetValue(float v) {
  v = Mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (!changed) return;
  std::vector<std::string> args(onValueChangedMessages.size(), std::to_string(value));
  InvokeBindings(onValueChangedTargets, onValueChangedMessages, args);
}

// A rectangle from x 100, 200 wide, pressed at 150 gives 0.25, or 2 on a range of 0 to 8. Pointers
// beyond an end give that end.
void Slider::FromPointer(const PointerEventData& e) {
  ScreenRect r = LayoutOf(gameObject()).rect;
  if (r.width <= 0) return;
  float t = Mathf::Clamp01((e.position.x - r.x) / r.width);
  SetValue(minValue + (maxValue - minValue) * t);
}

// The fill stretches because one anchor moves; the handle keeps its width because both move
// together.
void Slider::UpdateVisuals() {
  float t = Mathf::Clamp01(normalizedValue());
  if (fillRect) fillRect->anchorMax.x = t;
  if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

// Pointer movement comes in pixels and is divided by the view's scale to become units of the
// content's position.
void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!content) return;
  ElementLayout view = LayoutOf(gameObject());
  ElementLayout inner = LayoutOf(content->gameObject());
  Vector2 p = content->anchoredPosition();
  Vector2 d{horizontal ? e.delta.x / view.scale.x : 0, vertical ? e.delta.y / view.scale.y : 0};
  // Keep the content covering the view: its edges never come inside the view's.
  auto limit = [](float delta, float viewMin, float viewSize, float innerMin, float innerSize, float scale) {
    // With a view of 0 to 100 and content of 0 to 300, the shift may run from -200 to 0 pixels.
    // Content no larger than the view stays put.
    float lo = (viewMin + viewSize) - (innerMin + innerSize);  // moving left/down until the far edges meet
    float hi = viewMin - innerMin;
    if (innerSize <= viewSize) return 0.0f;
    return Mathf::Clamp(delta * scale, lo, hi) / scale;
  };
  d.x = limit(d.x, view.rect.x, view.rect.width, inner.rect.x, inner.rect.width, view.scale.x);
  d.y = limit(d.y, view.rect.y, view.rect.height, inner.rect.y, inner.rect.height, view.scale.y);
  content->SetAnchoredPosition(p + d);
}

// --- pointer routing

namespace {
struct Pressed {
  Ref<GameObject> target;
  Vector2 pressPosition, last;
  bool active = false;
};
std::map<int, Pressed>& PressedPointers() {
  static std::map<int, Pressed> p;
  return p;
}

// Null or inactive objects and disabled components receive nothing.
template <typename F>
void ForHandlers(GameObject* o, F f) {
  if (!o || !o->activeInHierarchy()) return;
  for (auto& c : o->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled()) f(*h);
}

// Flips y for the press records: on a screen 600 high, 100 becomes 500.
Vector2 ToGui(Vector2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }
}  // namespace

// Searches backwards through the drawing order, so the topmost graphic wins and blocks those
// beneath it even when nothing above it handles pointers.
GameObject* EventSystem::HandlerAt(Vector2 p) {
  std::vector<UiElement> elements = CollectUiElements();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const Graphic* g = it->object->GetComponent<Graphic>();
    if (!g || !g->enabled() || !g->raycastTarget || !it->layout.rect.Contains(p)) continue;
    if (it->clip.width > 0 && !it->clip.Contains(p)) continue;
    // The press belongs to the nearest object at or above the graphic that takes pointers.
    for (Transform* t = it->object->transform(); t; t = t->parent()) {
      bool handles = false;
      ForHandlers(t->gameObject(), [&](PointerHandler&) { handles = true; });
      if (handles) return t->gameObject();
    }
    return nullptr;  // stopped by a graphic that takes nothing
  }
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject(Vector2 p) {
  for (const UiElement& e : CollectUiElements())
    if (const Graphic* g = e.object->GetComponent<Graphic>())
      if (g->enabled() && g->raycastTarget && e.layout.rect.Contains(p)) return true;
  return false;
}

// Records the target before calling its handlers; later drags go to it wherever the pointer moves.
void EventSystem::PointerDown(int id, Vector2 p) {
  Pressed& pr = PressedPointers()[id];
  pr = {Ref<GameObject>(HandlerAt(p)), p, p, true};
  PointerEventData e{id, p, p, {}};
  ForHandlers(pr.target.get(), [&](PointerHandler& h) { h.OnPointerDown(e); });
  auto& list = presses();
  int64_t frame = Time::frameCount();
  // Keeps the list short: at frame 10, records of frame 8 go and those of frame 9 stay.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Press& q) { return q.frame < frame - 1; }),
             list.end());
  list.push_back({id, ToGui(p), ToGui(p), false, false, frame});
}

void EventSystem::PointerMove(int id, Vector2 p) {
  auto it = PressedPointers().find(id);
  if (it == PressedPointers().end() || !it->second.active) return;
  // The delta must be taken before last is overwritten below.
  PointerEventData e{id, p, it->second.pressPosition, p - it->second.last};
  it->second.last = p;
  ForHandlers(it->second.target.get(), [&](PointerHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int id, Vector2 p) {
  auto it = PressedPointers().find(id);
  if (it == PressedPointers().end() || !it->second.active) return;
  Pressed pr = it->second;
  // Erased before the handlers run, so the pointer already counts as released while they do.
  PressedPointers().erase(it);
  PointerEventData e{id, p, pr.pressPosition, p - pr.last};
  GameObject* target = pr.target.get();
  ForHandlers(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
  // A click needs the release to land on the pressed object, and follows OnPointerUp, so a button
  // has its normal colour again when its bindings run.
  if (target && HandlerAt(p) == target) ForHandlers(target, [&](PointerHandler& h) { h.OnPointerClick(e); });
  for (auto q = presses().rbegin(); q != presses().rend(); ++q)
    if (q->pointerId == id && !q->released) {
      q->released = true;
      q->up = ToGui(p);
      q->frame = Time::frameCount();
      break;
    }
}

// Forgets presses without calling OnPointerUp; later moves and releases of those pointers are
// ignored.
void EventSystem::Reset() {
  PressedPointers().clear();
  presses().clear();
}

std::vector<EventSystem::Press>& EventSystem::presses() {
  static std::vector<Press> p;
  return p;
}

}  // namespace engine
