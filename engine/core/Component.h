#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Component;
class Collider;
class Collision;
class Routine;
struct RoutineHandle;

// The one argument a message may carry.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Vector3>;

// Which lifecycle calls a component type overrides; the engine only schedules those.
enum Callback : uint32_t {
  kAwake = 1 << 0,
  kOnEnable = 1 << 1,
  kStart = 1 << 2,
  kUpdate = 1 << 3,
  kFixedUpdate = 1 << 4,
  kLateUpdate = 1 << 5,
  kOnGUI = 1 << 6,
  kOnDisable = 1 << 7,
  kOnDestroy = 1 << 8,
  kTrigger = 1 << 9,
  kCollision = 1 << 10,
  kApplication = 1 << 11,
};

struct MessageHandler {
  int argIndex;  // index into MessageArg of the parameter; 0 takes no argument
  std::function<void(Component&, const MessageArg&)> call;
};

// Everything the engine knows about one component type: how to make it, what it overrides, the
// messages it answers. Scene files find types here by name.
struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  uint32_t callbacks = 0;
  std::unordered_map<std::string, MessageHandler> messages;

  const MessageHandler* FindMessage(const std::string& message) const {
    auto it = messages.find(message);
    return it == messages.end() ? nullptr : &it->second;
  }
};

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <typename C>
  requires std::is_base_of_v<C, T> TypeBuilder& Message(const std::string& name, void (C::*handler)()) {
    type_.messages[name] = {0,
                            [handler](Component& c, const MessageArg&) { (static_cast<T&>(c).*handler)(); }};
    return *this;
  }
  template <typename C, typename A>
  requires std::is_base_of_v<C, T> TypeBuilder& Message(const std::string& name, void (C::*handler)(A)) {
    using Arg = std::remove_cvref_t<A>;
    type_.messages[name] = {static_cast<int>(IndexOf<Arg>()), [handler](Component& c, const MessageArg& a) {
                              (static_cast<T&>(c).*handler)(std::get<Arg>(a));
                            }};
    return *this;
  }

  ComponentType& type() { return type_; }

 private:
  template <typename Arg>
  static constexpr size_t IndexOf() {
    static_assert(std::is_same_v<Arg, bool> || std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                      std::is_same_v<Arg, std::string> || std::is_same_v<Arg, Vector3>,
                  "a message argument is bool, int, float, text or a vector");
    if constexpr (std::is_same_v<Arg, bool>) return 1;
    if constexpr (std::is_same_v<Arg, int>) return 2;
    if constexpr (std::is_same_v<Arg, float>) return 3;
    if constexpr (std::is_same_v<Arg, std::string>) return 4;
    return 5;
  }
  ComponentType& type_;
};

// A behaviour attached to an object. The engine calls the overridden lifecycle operations:
// Awake once when its object is first active, OnEnable/OnDisable on every change, Start once before
// the first frame call (after every component of the same load is awake), then Update, FixedUpdate,
// LateUpdate and OnGUI each frame or physics step, and OnDestroy at the end.
class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const ComponentType& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  bool CompareTag(const std::string& tag) const;

  // Runs the routine until its first wait, then once per frame after the frame calls. It stops when
  // this component's object is deactivated or destroyed, or when stopped by its handle.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  void SendMessage(const std::string& message, MessageArg arg = {}) const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool callbacksEnabled_ = false;  // OnEnable delivered, OnDisable not yet
  int listSlot_[4] = {-1, -1, -1, -1};
  std::vector<uint64_t> routines_;
};

namespace detail {
std::string TypeNameOf(const std::type_info& info);
void RegisterType(ComponentType* type);
}  // namespace detail

#define ENGINE_OVERRIDES(T, fn) (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>)

// The descriptor of a component type, built once. A type may add `static void Describe(TypeBuilder<T>&)`.
template <typename T>
const ComponentType& TypeOf() {
  static_assert(std::is_base_of_v<Component, T>);
  static ComponentType* type = [] {
    auto* t = new ComponentType;
    t->name = detail::TypeNameOf(typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    uint32_t c = 0;
    if (ENGINE_OVERRIDES(T, Awake)) c |= kAwake;
    if (ENGINE_OVERRIDES(T, OnEnable)) c |= kOnEnable;
    if (ENGINE_OVERRIDES(T, Start)) c |= kStart;
    if (ENGINE_OVERRIDES(T, Update)) c |= kUpdate;
    if (ENGINE_OVERRIDES(T, FixedUpdate)) c |= kFixedUpdate;
    if (ENGINE_OVERRIDES(T, LateUpdate)) c |= kLateUpdate;
    if (ENGINE_OVERRIDES(T, OnGUI)) c |= kOnGUI;
    if (ENGINE_OVERRIDES(T, OnDisable)) c |= kOnDisable;
    if (ENGINE_OVERRIDES(T, OnDestroy)) c |= kOnDestroy;
    if (ENGINE_OVERRIDES(T, OnTriggerEnter) || ENGINE_OVERRIDES(T, OnTriggerStay) ||
        ENGINE_OVERRIDES(T, OnTriggerExit))
      c |= kTrigger;
    if (ENGINE_OVERRIDES(T, OnCollisionEnter) || ENGINE_OVERRIDES(T, OnCollisionStay) ||
        ENGINE_OVERRIDES(T, OnCollisionExit))
      c |= kCollision;
    if (ENGINE_OVERRIDES(T, OnApplicationFocus) || ENGINE_OVERRIDES(T, OnApplicationPause) ||
        ENGINE_OVERRIDES(T, OnApplicationQuit))
      c |= kApplication;
    t->callbacks = c;
    if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
      TypeBuilder<T> builder(*t);
      T::Describe(builder);
    }
    return t;
  }();
  return *type;
}

// Component types by name, for scene files and AddComponent by name.
const ComponentType* FindComponentType(const std::string& name);
std::vector<const ComponentType*> AllComponentTypes();

template <typename T>
struct ComponentRegistrar {
  ComponentRegistrar() { detail::RegisterType(const_cast<ComponentType*>(&TypeOf<T>())); }
};

#define REGISTER_COMPONENT(T) static const ::engine::ComponentRegistrar<T> registrar_##T

}  // namespace engine
