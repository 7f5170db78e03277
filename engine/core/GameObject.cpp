/*
 * Implements scene objects: their activity, components, messages and place among the roots.
 * Lookup, creation and destruction are forwarded to the current engine, which also holds the root
 * list edited here. A change of activity flows through ActivityWalk, which goes down the tree and
 * has each object bring its own components in line through ComponentsFollow. Callbacks can change
 * the tree in the middle of this, so state is read again after they run.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// The order must match the alternatives of MessageArg, since SendMessage passes variant indices: 2
// is int and 3 is float.
const char* ArgTypeName(size_t index) {
  static const char* names[] = {"nothing", "bool", "int", "float", "text", "vector"};
  return index < 6 ? names[index] : "?";
}
}  // namespace

GameObject::GameObject() : transform_(this) {}

GameObject* GameObject::Create(const std::string& name) { return Engine::current().CreateObject(name); }
GameObject* GameObject::Find(const std::string& name) { return Engine::current().Find(name); }
GameObject* GameObject::FindWithTag(const std::string& tag) { return Engine::current().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  return Engine::current().FindAllWithTag(tag);
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Sampled before the flag changes, because the walk compares old with new. Under an inactive
  // parent both are false, so the walk stops at this object.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  ComponentsChanged();
  HierarchyActivityChanged(was);
}

void GameObject::HierarchyActivityChanged(bool wasActive) {
  int unlimited = INT_MAX;
  ActivityWalk(this, wasActive).Step(unlimited);
}

bool GameObject::ComponentsFollow(bool now) {
  Engine& engine = Engine::current();
  // Work on a snapshot: callbacks may add or destroy components and reparent children.
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || c->destroyPending_) continue;
    if (activeInHierarchy() != now) return false;  // a callback flipped us back; that change did the rest
    if (now) {
      if (!c->awoken_) {
        // Set before the call, so a nested activation from inside Awake does not run Awake again.
        c->awoken_ = true;
        if (c->type_->callbacks & kAwake) c->Awake();
      }
      // Checked again because Awake may have disabled or destroyed the component, or deactivated
      // the object.
      if (c->enabled_ && !c->destroyPending_ && activeInHierarchy()) engine.EnableComponent(c);
    } else {
      engine.DisableComponent(c);
      engine.StopRoutinesOf(c);
    }
  }
  return true;
}

ActivityWalk GameObject::ActivateInSteps() {
  // An already active object yields an empty walk, whose first Step returns true.
  if (activeSelf_) return {};
  bool was = activeInHierarchy();
  activeSelf_ = true;
  ComponentsChanged();
  return ActivityWalk(this, was);
}

ActivityWalk::ActivityWalk(GameObject* start, bool wasActive) : wasActive_(wasActive) {
  pending_.push_back({start->transform(), nullptr, false});
}

bool ActivityWalk::Step(int& budget) {
  while (!pending_.empty() && budget > 0) {
    Entry e = std::move(pending_.back());
    pending_.pop_back();
    Transform* t = e.object.get();
    // A child is visited only if it is still under the object that listed it and active itself.
    if (!t || (e.child && (t->parent() != e.parent.get() || !e.parent || !t->gameObject()->activeSelf_)))
      continue;
    --budget;
    GameObject* o = t->gameObject();
    bool now = o->activeInHierarchy();
    // An object whose state equals the old one has nothing to follow, and its subtree is left
    // alone too. It has still used up one unit of budget, unlike the stale entries skipped above.
    if (now == wasActive_ || o->destroyPending_) continue;
    if (!o->ComponentsFollow(now)) continue;
    // Read after the callbacks, so children they added or moved count. Pushing in reverse makes
    // the first child the next one popped, which keeps the walk depth first in sibling order.
    const auto& kids = o->transform_.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending_.push_back({*it, t, true});
  }
  return pending_.empty();
}

Component* GameObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("component type \"", type.name, "\" cannot be created");
    return nullptr;
  }
  std::unique_ptr<Component> owned = type.create();
  Component* c = owned.get();
  // Owner and type are filled in before Awake can run, as callbacks may rely on them. On an
  // inactive object Awake waits until ComponentsFollow first activates it.
  c->gameObject_ = this;
  c->type_ = &type;
  components_.push_back(std::move(owned));
  ComponentsChanged();
  if (activeInHierarchy() && !destroyPending_) {
    c->awoken_ = true;
    if (type.callbacks & kAwake) c->Awake();
    if (c->enabled_ && !c->destroyPending_ && activeInHierarchy()) Engine::current().EnableComponent(c);
  }
  return c;
}

Component* GameObject::AddComponent(const std::string& typeName) {
  const ComponentType* type = FindComponentType(typeName);
  if (!type) {
    Log::Error("AddComponent: unknown component type \"", typeName, "\" on \"", name, "\"");
    return nullptr;
  }
  return AddComponent(*type);
}

void GameObject::SendMessage(const std::string& message, MessageArg arg) {
  int received = 0;
  // Indexing with a fresh size check tolerates handlers that add components and so reallocate the
  // vector; a newcomer already awake receives the message too.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->awoken_) continue;
    const MessageHandler* h = c->type_->FindMessage(message);
    if (!h) continue;
    // Counted before the argument check, so a mismatch logs its error but not the missing receiver
    // warning.
    ++received;
    // A handler with index 0 accepts whatever argument is sent. Otherwise the types must match,
    // except that an int is widened for a float handler: 3 arrives as 3.0f.
    if (h->argIndex == 0 || static_cast<size_t>(h->argIndex) == arg.index()) {
      h->call(*c, arg);
    } else if (h->argIndex == 3 && std::holds_alternative<int>(arg)) {
      h->call(*c, MessageArg(static_cast<float>(std::get<int>(arg))));
    } else {
      Log::Error("message \"", message, "\" to \"", name, "\" carries ", ArgTypeName(arg.index()), "; ",
                 c->type_->name, " takes ", ArgTypeName(h->argIndex));
    }
  }
  if (received == 0) Log::Warning("message \"", message, "\" has no receiver on \"", name, "\"");
}

// Only the root's flag counts, so reparenting an object can change the answer.
bool GameObject::survivesSceneLoad() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject()->survives_;
}

int GameObject::RootIndex() const {
  const Engine& engine = Engine::current();
  engine.CompactRoots();
  // A parented object has no slot and reports the position just past the last root.
  return rootSlot_ >= 0 ? rootSlot_ : static_cast<int>(engine.roots_.size());
}

void GameObject::SetRootIndex(int index) {
  Engine& engine = Engine::current();
  engine.CompactRoots();
  if (rootSlot_ < 0) return;
  auto& roots = engine.roots_;
  roots.erase(roots.begin() + rootSlot_);
  // Clamped after the erase, so the index is the final position: with roots A, B, C, moving A to 5
  // clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, this);
  engine.RenumberRoots();
}

void Destroy(Object* object, float delay) {
  if (object) Engine::current().Destroy(object, delay);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* root = object->transform()->root();
  if (root != object->transform())
    Log::Warning("DontDestroyOnLoad on \"", object->name, "\" applies to its root \"",
                 root->gameObject()->name, "\"");
  root->gameObject()->survives_ = true;
}

}  // namespace engine
