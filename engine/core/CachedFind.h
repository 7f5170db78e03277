#pragma once
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// GameObject::Find for a name looked up every step or frame: the answer is kept until the tree may have
// changed it (an object created, destroyed, activated, deactivated or reparented, a component added or
// removed, enabled or disabled) or the object found was renamed, and looked up again then. The answers
// are Find's: active objects only, a destroyed one until its frame ends. A name given at run time to
// some other object while nothing else changes is seen at the next change.
class CachedFind {
 public:
  explicit CachedFind(std::string name) : name_(std::move(name)) {}

  GameObject* Get() {
    GameObject* o = found_.get();
    if (generation_ != ComponentsGeneration() || (o && o->name != name_)) {
      o = GameObject::Find(name_);
      found_ = o;
      generation_ = ComponentsGeneration();
    }
    return o;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  Ref<GameObject> found_;
  uint64_t generation_ = 0;
};

}  // namespace engine
