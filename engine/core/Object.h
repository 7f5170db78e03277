#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is really destroyed.
struct ObjectLife {
  Object* object = nullptr;
};

// Base of everything that lives in a scene. Objects are owned by the engine; game code keeps Ref<T>
// handles, which read as empty once the object is gone, never as dangling pointers.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t instanceId() const { return id_; }
  // Marked by Destroy; the object keeps answering look-ups until the end of the frame.
  bool destroyPending() const { return destroyPending_; }

  const std::shared_ptr<ObjectLife>& life() const { return life_; }

 protected:
  friend class Engine;
  bool destroyPending_ = false;

 private:
  std::shared_ptr<ObjectLife> life_;
  uint64_t id_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : life_(object ? object->life() : nullptr) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const std::unique_ptr<U>& owner) : Ref(owner.get()) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->object ? static_cast<T*>(life_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { life_.reset(); }

 private:
  std::shared_ptr<ObjectLife> life_;
};

}  // namespace engine
