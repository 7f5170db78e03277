#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A reference between objects of one description, by index: the object, and for component references
// the index of the component on it. -1 for an empty reference.
struct ObjectIndexRef {
  int object = -1;
  int component = -1;
};

// A field value as parsed: like FieldValue, with references still by index.
using ParsedValue = std::variant<bool, int, float, std::string, Vector2, Vector3, Quaternion, Color,
                                 AnimationCurve, ObjectIndexRef, TemplateRef, AssetRef>;

struct FieldSetting {
  const FieldInfo* field = nullptr;
  std::vector<ParsedValue> values;  // one value unless the field is a list
};

struct ComponentDescription {
  const ComponentType* type = nullptr;
  std::vector<FieldSetting> fields;
};

struct ObjectDescription {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position;
  Vector3 rotation;  // Euler angles
  Vector3 scale = Vector3::one();
  int parent = -1;  // index of the parent, always before this object
  std::vector<ComponentDescription> components;
};

// A fully checked scene or template, with templates expanded: objects in creation order (parents
// before children). It touches no engine state, so it can be made on any thread and shared.
struct SceneDescription {
  std::string name;  // the scene or template name
  std::string file;
  std::vector<ObjectDescription> objects;
  std::vector<int> roots;
};

}  // namespace engine
