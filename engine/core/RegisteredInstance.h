#pragma once
#include "engine/core/Object.h"

namespace engine {

// A manager registers itself as its class's instance when created, unless a live one is registered
// already; a second copy neither replaces the first nor is destroyed. Others reach it via Instance().
//
//   class Adds : public Component, public RegisteredInstance<Adds> {
//     void Awake() override { RegisterInstance(this); }
//   };
template <typename T>
class RegisteredInstance {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  // Returns whether this copy became the instance.
  static bool RegisterInstance(T* self) {
    if (instance_) return instance_.get() == self;
    instance_ = self;
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace engine
