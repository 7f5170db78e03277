#pragma once
#include <string>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// The camera rig lives in a folder the missions may not include, so missions reach its components on
// the main camera by their registered type names.
namespace camera_rig {

// The first component of that registered type on the object, or null.
engine::Component* Named(engine::GameObject* object, const std::string& type);
// Disables that component where the object has one.
void Disable(engine::GameObject* object, const std::string& type);
// Writes a bool field of that component by its scene name; false when there is none.
bool SetBool(engine::GameObject* object, const std::string& type, const std::string& field, bool value);

}  // namespace camera_rig
