#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode {
  Force,           // N, spread over the next step
  Acceleration,    // m/s², spread over the next step, mass ignored
  Impulse,         // N·s, changes the velocity at once
  VelocityChange,  // m/s, changes the velocity at once, mass ignored
};

// Axes a body may not move or turn along, in world space; combine with |.
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider towards this one
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision as one side sees it: everything named here is the other side's.
class Collision {
 public:
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  // This side's velocity minus the other's at the first contact, taken before the solver runs.
  Vector3 relativeVelocity;
  Vector3 impulse;  // total impulse of the step on this side
  std::vector<ContactPoint> contacts;
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
};

}  // namespace engine
