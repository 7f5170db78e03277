#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Component;
struct ComponentType;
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

// A file under content/, named relative to it; scene loading checks that it exists.
struct AssetRef {
  std::string path;
  bool operator==(const AssetRef&) const = default;
};

// A template file (content/templates/<name>.template.json) that can be instantiated at run time.
struct TemplateRef {
  std::string name;
  std::string contentRoot = "content";
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Enum,
  Vector2,
  Vector3,
  Quaternion,
  Color,
  Curve,
  ObjectRef,
  TransformRef,
  ComponentRef,
  TemplateRef,
  AssetRef,
};

// A value on its way into a field. Enumerations travel as int, references as the resolved object
// (a GameObject, Transform or Component).
using FieldValue = std::variant<bool, int, float, std::string, Vector2, Vector3, Quaternion, Color,
                                AnimationCurve, Object*, TemplateRef, AssetRef>;

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool list = false;  // a std::vector of `kind`
  std::vector<std::pair<std::string, int>> enumValues;
  // Component references: the referenced type, asked lazily so two types may refer to each other,
  // and whether a component type is (or derives from) it.
  const ComponentType& (*targetType)() = nullptr;
  bool (*accepts)(const ComponentType&) = nullptr;
  // Takes exactly one value unless `list`.
  std::function<void(Component&, const std::vector<FieldValue>&)> write;
};

// Something a type finds at run time by name, tag or child index rather than through a field.
struct RuntimeLookup {
  enum Kind { Object, Tag, Child } kind;
  std::string name;  // object name or tag
  int index = -1;    // child index
};

// Everything the engine knows about one component type: how to make it, what it overrides, the
// messages it answers, the fields scene files may set. Scene files find types here by name.
struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  uint32_t callbacks = 0;
  std::unordered_map<std::string, MessageHandler> messages;
  std::vector<FieldInfo> fields;
  std::vector<RuntimeLookup> lookups;
  // Throws a null pointer of the concrete type, so a handler catching a base pointer tells derivation
  // without an instance.
  void (*throwPointer)() = nullptr;

  const MessageHandler* FindMessage(const std::string& message) const {
    auto it = messages.find(message);
    return it == messages.end() ? nullptr : &it->second;
  }
  const FieldInfo* FindField(const std::string& field) const {
    for (auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
};

template <typename T>
const ComponentType& TypeOf();

namespace detail {
template <typename M>
struct ListOf {
  using type = M;
  static constexpr bool isList = false;
};
template <typename X>
struct ListOf<std::vector<X>> {
  using type = X;
  static constexpr bool isList = true;
};

template <typename M>
struct FieldTraits {
  static_assert(sizeof(M) == 0,
                "a field is bool, int, float, std::string, Vector2, Vector3, Quaternion, Color, "
                "AnimationCurve, Ref<GameObject>, Ref<Transform>, Ref<Component type>, TemplateRef, AssetRef "
                "or a std::vector of these; enumerations register with Enum");
};
#define ENGINE_PLAIN_FIELD(Type, Kind)                                  \
  template <>                                                           \
  struct FieldTraits<Type> {                                            \
    static constexpr FieldKind kind = FieldKind::Kind;                  \
    static Type From(const FieldValue& v) { return std::get<Type>(v); } \
  }
ENGINE_PLAIN_FIELD(bool, Bool);
ENGINE_PLAIN_FIELD(int, Int);
ENGINE_PLAIN_FIELD(float, Float);
ENGINE_PLAIN_FIELD(std::string, String);
ENGINE_PLAIN_FIELD(Vector2, Vector2);
ENGINE_PLAIN_FIELD(Vector3, Vector3);
ENGINE_PLAIN_FIELD(Quaternion, Quaternion);
ENGINE_PLAIN_FIELD(Color, Color);
ENGINE_PLAIN_FIELD(AnimationCurve, Curve);
ENGINE_PLAIN_FIELD(TemplateRef, TemplateRef);
ENGINE_PLAIN_FIELD(AssetRef, AssetRef);
#undef ENGINE_PLAIN_FIELD

template <typename C>
struct FieldTraits<Ref<C>> {
  static constexpr FieldKind kind = std::is_same_v<C, GameObject>  ? FieldKind::ObjectRef
                                    : std::is_same_v<C, Transform> ? FieldKind::TransformRef
                                                                   : FieldKind::ComponentRef;
  static Ref<C> From(const FieldValue& v) { return Ref<C>(dynamic_cast<C*>(std::get<Object*>(v))); }
};

template <typename C>
bool Accepts(const ComponentType& t) {
  if (!t.throwPointer) return false;
  try {
    t.throwPointer();
  } catch (C*) {
    return true;
  } catch (...) {
  }
  return false;
}
}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  using Owner = T;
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

  // A field scene files may set, by its name.
  template <typename C, typename M>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(const std::string& name, M C::*member) {
    return FieldAt<M>(name, [member](Component& c) -> M& { return static_cast<T&>(c).*member; });
  }
  // A member of a struct member, named with a dot ("suspensionSpring.damper").
  template <typename C, typename S, typename M>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(const std::string& name, S C::*outer, M S::*inner) {
    return FieldAt<M>(name,
                      [outer, inner](Component& c) -> M& { return (static_cast<T&>(c).*outer).*inner; });
  }

 private:
  template <typename M, typename Access>
  TypeBuilder& FieldAt(const std::string& name, Access access) {
    using E = typename detail::ListOf<M>::type;
    static_assert(!std::is_enum_v<E>, "register enumerations with Enum");
    using Traits = detail::FieldTraits<E>;
    FieldInfo f;
    f.name = name;
    f.kind = Traits::kind;
    f.list = detail::ListOf<M>::isList;
    if constexpr (Traits::kind == FieldKind::ComponentRef) {
      using Target = std::remove_cvref_t<decltype(*std::declval<E>())>;
      f.targetType = &TypeOf<Target>;
      f.accepts = &detail::Accepts<Target>;
    }
    f.write = [access](Component& c, const std::vector<FieldValue>& values) {
      M& m = access(c);
      if constexpr (detail::ListOf<M>::isList) {
        m.clear();
        for (auto& v : values) m.push_back(Traits::From(v));
      } else {
        m = Traits::From(values.at(0));
      }
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }

 public:
  // An enumeration field (or a std::vector of one), written by name in files.
  template <typename C, typename M>
  requires std::is_base_of_v<C, T> TypeBuilder& Enum(
      const std::string& name, M C::*member,
      std::initializer_list<std::pair<const char*, typename detail::ListOf<M>::type>> values) {
    using E = typename detail::ListOf<M>::type;
    static_assert(std::is_enum_v<E>);
    FieldInfo f;
    f.name = name;
    f.kind = FieldKind::Enum;
    f.list = detail::ListOf<M>::isList;
    for (auto& [n, v] : values) f.enumValues.emplace_back(n, static_cast<int>(v));
    f.write = [member](Component& c, const std::vector<FieldValue>& values) {
      M& m = static_cast<T&>(c).*member;
      if constexpr (detail::ListOf<M>::isList) {
        m.clear();
        for (auto& v : values) m.push_back(static_cast<E>(std::get<int>(v)));
      } else {
        m = static_cast<E>(std::get<int>(values.at(0)));
      }
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }

  // What the type finds at run time, declared for the scene checker.
  TypeBuilder& LooksUpObject(const std::string& name) {
    type_.lookups.push_back({RuntimeLookup::Object, name});
    return *this;
  }
  TypeBuilder& LooksUpTag(const std::string& tag) {
    type_.lookups.push_back({RuntimeLookup::Tag, tag});
    return *this;
  }
  TypeBuilder& LooksUpChild(int index) {
    type_.lookups.push_back({RuntimeLookup::Child, "", index});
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

// Fields registered under their member's own name, so a name cannot drift from its field:
//   ENGINE_FIELDS(t, radius, target)                 t.Field("radius", &T::radius).Field("target",
//   &T::target) ENGINE_STRUCT_FIELDS(t, spring, damper, target)  "spring.damper", "spring.target"
//   ENGINE_ENUM(t, mode, {{"Clear", Mode::Clear}})   t.Enum("mode", &T::mode, {...})
// Each is an expression on the builder, so registrations chain on: ENGINE_FIELDS(t, a).Message(...).
#define ENGINE_FIELDS(builder, ...) (builder) ENGINE_FOR_EACH(ENGINE_DOT_FIELD_, builder, __VA_ARGS__)
#define ENGINE_STRUCT_FIELDS(builder, outer, ...) \
  (builder) ENGINE_FOR_EACH(ENGINE_DOT_STRUCT_FIELD_, (builder, outer), __VA_ARGS__)
#define ENGINE_ENUM(builder, member, ...) \
  (builder).Enum(#member, &std::remove_reference_t<decltype(builder)>::Owner::member, __VA_ARGS__)

#define ENGINE_DOT_FIELD_(builder, member) \
  .Field(#member, &std::remove_reference_t<decltype(builder)>::Owner::member)
#define ENGINE_DOT_STRUCT_FIELD_(pair, member) ENGINE_DOT_STRUCT_FIELD2_(ENGINE_UNPAREN_ pair, member)
#define ENGINE_DOT_STRUCT_FIELD2_(...) ENGINE_DOT_STRUCT_FIELD3_(__VA_ARGS__)
#define ENGINE_DOT_STRUCT_FIELD3_(builder, outer, member)                                         \
  .Field(#outer "." #member, &std::remove_reference_t<decltype(builder)>::Owner::outer,           \
         &std::remove_cvref_t<                                                                    \
             decltype(std::declval<typename std::remove_reference_t<decltype(builder)>::Owner&>() \
                          .outer)>::member)
#define ENGINE_UNPAREN_(...) __VA_ARGS__

// ENGINE_FOR_EACH(m, x, a, b, c) expands to m(x, a) m(x, b) m(x, c), for up to 256 items.
#define ENGINE_PARENS_ ()
#define ENGINE_EXPAND_(...) ENGINE_EXPAND4_(ENGINE_EXPAND4_(ENGINE_EXPAND4_(ENGINE_EXPAND4_(__VA_ARGS__))))
#define ENGINE_EXPAND4_(...) ENGINE_EXPAND3_(ENGINE_EXPAND3_(ENGINE_EXPAND3_(ENGINE_EXPAND3_(__VA_ARGS__))))
#define ENGINE_EXPAND3_(...) ENGINE_EXPAND2_(ENGINE_EXPAND2_(ENGINE_EXPAND2_(ENGINE_EXPAND2_(__VA_ARGS__))))
#define ENGINE_EXPAND2_(...) ENGINE_EXPAND1_(ENGINE_EXPAND1_(ENGINE_EXPAND1_(ENGINE_EXPAND1_(__VA_ARGS__))))
#define ENGINE_EXPAND1_(...) __VA_ARGS__
#define ENGINE_FOR_EACH(macro, x, ...) \
  __VA_OPT__(ENGINE_EXPAND_(ENGINE_FOR_EACH_STEP_(macro, x, __VA_ARGS__)))
#define ENGINE_FOR_EACH_STEP_(macro, x, first, ...) \
  macro(x, first) __VA_OPT__(ENGINE_FOR_EACH_AGAIN_ ENGINE_PARENS_(macro, x, __VA_ARGS__))
#define ENGINE_FOR_EACH_AGAIN_() ENGINE_FOR_EACH_STEP_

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

  // Called by a scene load once the fields of every component on the object are written, while the
  // object is still inactive (before any Awake): the place to start LoadWork on what the fields name.
  virtual void Preload() {}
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
    t->throwPointer = [] { throw static_cast<T*>(nullptr); };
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
// Changes whenever a component may have come, gone or changed whether it is active and enabled
// (added, destroyed, enabled or disabled, its object activated, deactivated or reparented) or an object
// was created, so per-object answers about components, and look-ups by name, can be cached against it.
namespace detail {
inline uint64_t componentsGeneration = 1;
}
inline uint64_t ComponentsGeneration() { return detail::componentsGeneration; }
inline void ComponentsChanged() { ++detail::componentsGeneration; }
std::vector<const ComponentType*> AllComponentTypes();

// Makes T known by name (scene files, AddComponent by name, the scene checker). Each library
// registers its own types from one explicit call at start-up, so nothing depends on the order of
// static initialisers or on every object file being linked; registering twice is harmless.
template <typename T>
void RegisterComponent() {
  detail::RegisterType(const_cast<ComponentType*>(&TypeOf<T>()));
}

}  // namespace engine
