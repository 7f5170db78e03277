#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

void DontDestroyOnLoad(GameObject* object);
class GameObject;

// Brings a hierarchy's components in line with a change of its activity, depth first: an object's
// components in order, then each child still under it and active itself. It can stop between objects
// and resume, so a large scene can switch on over several frames; nothing else may touch the objects
// in between (they already count as active).
class ActivityWalk {
 public:
  ActivityWalk() = default;
  ActivityWalk(GameObject* start, bool wasActive);
  // Handles objects while `budget` lasts (one each); true once the walk is complete.
  bool Step(int& budget);

 private:
  struct Entry {
    Ref<Transform> object;
    Ref<Transform> parent;
    bool child = false;
  };
  std::vector<Entry> pending_;  // the next object last
  bool wasActive_ = false;
};

// Told about the changes of a watched object that a copy of it must follow, so the copy's owner (the
// physics world, for its static colliders) looks only at what changed instead of visiting every object
// each step. One watcher per object.
class ObjectWatcher {
 public:
  // The world pose may have changed: called when the pose version moves, so once after each read of the
  // pose however many changes follow.
  virtual void PoseChanged() = 0;
  virtual void LayerChanged() = 0;

 protected:
  ~ObjectWatcher() = default;
};

// An object's layer, read and written as an int. It also holds the object's watcher, which a change of
// value reaches.
class ObjectLayer {
 public:
  ObjectLayer() = default;
  ObjectLayer(const ObjectLayer&) = delete;
  ObjectLayer& operator=(const ObjectLayer& other) { return *this = static_cast<int>(other); }
  ObjectLayer& operator=(int layer) {
    if (layer == value_) return *this;
    value_ = layer;
    if (watcher_) watcher_->LayerChanged();
    return *this;
  }
  operator int() const { return value_; }

 private:
  friend class GameObject;
  ObjectWatcher* watcher_ = nullptr;
  int value_ = 0;
};

// A node of the scene tree: name, one tag, a layer (0..31), an active flag, one transform and an
// ordered list of components. Created and owned by the engine.
class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  ObjectLayer layer;

  // A new root object in the current scene, active.
  static GameObject* Create(const std::string& name = "GameObject");
  // Only objects active in the hierarchy are found.
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const ComponentType& type);
  // Logs and returns null for an unknown type name.
  Component* AddComponent(const std::string& typeName);

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(includeInactive, out);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the handler of that name on every component of this object that declares one.
  // Without a receiver the message is logged as a warning.
  void SendMessage(const std::string& message, MessageArg arg = {});

  // SetActive(true) whose callbacks run in the returned walk's steps instead of at once.
  ActivityWalk ActivateInSteps();

  // Survives scene loads (applies to the root of this object's tree).
  bool survivesSceneLoad() const;
  // The scene load that created this object (0 before any scene).
  int sceneId() const { return sceneId_; }

  ObjectWatcher* watcher() const { return layer.watcher_; }
  void SetWatcher(ObjectWatcher* w) { layer.watcher_ = w; }

 private:
  friend class Engine;
  friend class Transform;
  friend class ActivityWalk;
  friend void DontDestroyOnLoad(GameObject* object);
  GameObject();
  template <typename T>
  void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* c : transform_.children()) c->gameObject()->CollectInChildren<T>(includeInactive, out);
  }
  // Brings components in line with a change of active-in-hierarchy (wasActive → now).
  void HierarchyActivityChanged(bool wasActive);
  // This object's components follow its activity; false when a callback flipped it back.
  bool ComponentsFollow(bool now);
  int RootIndex() const;
  void SetRootIndex(int index);

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool survives_ = false;
  int sceneId_ = 0;
  // Where the engine holds it, so destroying it finds its entries without a search.
  size_t objectSlot_ = 0;
  int rootSlot_ = -1;  // -1 while it has a parent
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

// Destruction takes effect at the end of the frame (or `delay` seconds of game time later).
void Destroy(Object* object, float delay = 0.0f);
// Marks the root of the object's tree to survive scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
