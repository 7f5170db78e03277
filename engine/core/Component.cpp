/*
 * Keeps the name-to-descriptor registry that by-name look-ups read, and carries out the component
 * operations that need the owning object or the running engine. Descriptors enter through
 * RegisterType and are never removed. The component methods dereference gameObject_ unchecked, so
 * they are valid only once the component is attached.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::map<std::string, ComponentType*>& Registry() {
  static std::map<std::string, ComponentType*> registry;
  return registry;
}
}  // namespace

namespace detail {
std::string TypeNameOf(const std::type_info& info) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below; on failure the raw name
  // is used.
  char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : info.name();
  std::free(demangled);
  // Scene files use the bare type name.
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void RegisterType(ComponentType* type) {
  // emplace keeps the first entry: repeating the same descriptor is silent, while a second type
  // with the same bare name, say a::Door after b::Door, is logged and stays unreachable by name.
  auto [it, inserted] = Registry().emplace(type->name, type);
  if (!inserted && it->second != type) Log::Error("component type \"", type->name, "\" registered twice");
}
}  // namespace detail

const ComponentType* FindComponentType(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<const ComponentType*> AllComponentTypes() {
  std::vector<const ComponentType*> out;
  for (auto& [name, type] : Registry()) out.push_back(type);
  return out;
}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }

bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Bumped before the early return, since cached look-ups must notice the flag even when no
  // callback is due.
  ComponentsChanged();
  // Before Awake or on an inactive object only the flag is recorded.
  if (!awoken_ || destroyPending_ || !gameObject_->activeInHierarchy()) return;
  if (enabled)
    Engine::current().EnableComponent(this);
  else
    Engine::current().DisableComponent(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  return Engine::current().StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
  if (handle) Engine::current().StopRoutine(handle.id);
}

void Component::StopAllCoroutines() { Engine::current().StopRoutinesOf(this); }

void Component::SendMessage(const std::string& message, MessageArg arg) const {
  gameObject_->SendMessage(message, std::move(arg));
}

}  // namespace engine
