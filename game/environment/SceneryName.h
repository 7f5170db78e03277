#pragma once
#include <string>

#include "engine/core/GameObject.h"

// The object a contact belongs to as scenery: the hit object or the nearest object above it whose name
// holds `part` ("tree15", "Rock"). Levels group their scenery under containers, so the topmost object
// alone would be the container.
inline engine::GameObject* SceneryNamed(engine::GameObject* hit, const std::string& part) {
  for (engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject()->name.find(part) != std::string::npos) return t->gameObject();
  return nullptr;
}
