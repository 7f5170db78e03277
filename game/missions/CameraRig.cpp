/*
 * Finds components by comparing registered type names and changes them through their type
 * information, so callers need none of the component headers.
 */
#include "game/missions/CameraRig.h"

#include "engine/core/GameObject.h"

using namespace engine;

namespace camera_rig {

Component* Named(GameObject* object, const std::string& type) {
  if (!object) return nullptr;
  // The name must match exactly; a base type's name does not find a derived component.
  for (auto& c : object->components())
    if (c && c->type().name == type) return c.get();
  return nullptr;
}

void Disable(GameObject* object, const std::string& type) {
  if (Component* c = Named(object, type)) c->SetEnabled(false);
}

bool SetBool(GameObject* object, const std::string& type, const std::string& field, bool value) {
  Component* c = Named(object, type);
  const FieldInfo* info = c ? c->type().FindField(field) : nullptr;
  // The write below passes a single bool, so other kinds and lists are refused.
  if (!info || info->kind != FieldKind::Bool || info->list) return false;
  info->write(*c, {FieldValue(value)});
  return true;
}

}  // namespace camera_rig
