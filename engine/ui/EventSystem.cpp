/*
 * Hit-tests pointer positions against the collected UI elements and ties each pointer id to one
 * object from press to release. PointerDown stores the object it finds; PointerMove and PointerUp
 * deliver to that object wherever the pointer has gone, and ignore an id without a stored press.
 * In parallel, presses that don't land on an overlay element are queued for the immediate-mode
 * pass, and PointerUp marks them released. Both tables are static and last until Reset clears
 * them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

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

template <typename F>
void ForHandlers(GameObject* o, F f) {
  if (!o || !o->activeInHierarchy()) return;
  for (auto& c : o->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled()) f(*h);
}

// Flips y between the two origins: on a screen 1080 high, y 1000 becomes 80.
Vector2 ToGui(Vector2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

// The topmost element under the point that stops pointers, or null.
const UiElement* Topmost(const std::vector<UiElement>& elements, Vector2 p) {
  // Elements come in drawing order, so the search runs backwards to meet the topmost first.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const Graphic* g = it->object->GetComponent<Graphic>();
    if (!g || !g->enabled() || !g->raycastTarget || !it->layout.rect.Contains(p)) continue;
    // A clip of width 0 or less counts as no clipping.
    if (it->clip.width > 0 && !it->clip.Contains(p)) continue;
    return &*it;
  }
  return nullptr;
}

GameObject* HandlerOf(const UiElement* e) {
  if (!e) return nullptr;
  // The press belongs to the nearest object at or above the graphic that takes pointers.
  for (Transform* t = e->object->transform(); t; t = t->parent()) {
    bool handles = false;
    ForHandlers(t->gameObject(), [&](PointerHandler&) { handles = true; });
    if (handles) return t->gameObject();
  }
  return nullptr;  // stopped by a graphic that takes nothing
}
}  // namespace

GameObject* EventSystem::HandlerAt(Vector2 p) {
  // Topmost returns a pointer into this vector, so it must outlive the HandlerOf call.
  std::vector<UiElement> elements = CollectUiElements();
  return HandlerOf(Topmost(elements, p));
}

bool EventSystem::IsPointerOverGameObject(Vector2 p) {
  for (const UiElement& e : CollectUiElements())
    if (const Graphic* g = e.object->GetComponent<Graphic>())
      if (g->enabled() && g->raycastTarget && e.layout.rect.Contains(p)) return true;
  return false;
}

bool EventSystem::IsPointerOverOverlay(Vector2 p) {
  std::vector<UiElement> elements = CollectUiElements();
  const UiElement* top = Topmost(elements, p);
  return top && top->overImmediateMode;
}

void EventSystem::PointerDown(int id, Vector2 p) {
  std::vector<UiElement> elements = CollectUiElements();
  const UiElement* top = Topmost(elements, p);
  Pressed& pr = PressedPointers()[id];
  // Stored even when the target is null: without an entry PointerUp returns early and the queued
  // press would never be marked released.
  pr = {Ref<GameObject>(HandlerOf(top)), p, p, true};
  PointerEventData e{id, p, p, {}};
  ForHandlers(pr.target.get(), [&](PointerHandler& h) { h.OnPointerDown(e); });
  // A window drawn over the immediate-mode pass keeps the press from the controls under it.
  if (top && top->overImmediateMode) return;
  auto& list = presses();
  int64_t frame = Time::frameCount();
  // At frame 100, entries stamped 98 or earlier are dropped, while 99 and 100 stay.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Press& q) { return q.frame < frame - 1; }),
             list.end());
  list.push_back({id, ToGui(p), ToGui(p), false, false, frame});
}

void EventSystem::PointerMove(int id, Vector2 p) {
  auto it = PressedPointers().find(id);
  if (it == PressedPointers().end() || !it->second.active) return;
  // The delta needs the old position, so last is overwritten only afterwards.
  PointerEventData e{id, p, it->second.pressPosition, p - it->second.last};
  it->second.last = p;
  ForHandlers(it->second.target.get(), [&](PointerHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerUp(int id, Vector2 p) {
  auto it = PressedPointers().find(id);
  if (it == PressedPointers().end() || !it->second.active) return;
  // Copied and erased before the handlers run, so one that calls Reset or starts a new press can't
  // invalidate pr.
  Pressed pr = it->second;
  PressedPointers().erase(it);
  PointerEventData e{id, p, pr.pressPosition, p - pr.last};
  GameObject* target = pr.target.get();
  ForHandlers(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
  // The hit test runs afresh after OnPointerUp; a release over another handler's object, or over
  // none, ends the press without a click.
  if (target && HandlerAt(p) == target) ForHandlers(target, [&](PointerHandler& h) { h.OnPointerClick(e); });
  // Searches from the newest entry for this pointer's open press; the new frame stamp makes its
  // age count from the release.
  for (auto q = presses().rbegin(); q != presses().rend(); ++q)
    if (q->pointerId == id && !q->released) {
      q->released = true;
      q->up = ToGui(p);
      q->frame = Time::frameCount();
      break;
    }
}

void EventSystem::Reset() {
  PressedPointers().clear();
  presses().clear();
}

std::vector<EventSystem::Press>& EventSystem::presses() {
  static std::vector<Press> p;
  return p;
}

}  // namespace engine
