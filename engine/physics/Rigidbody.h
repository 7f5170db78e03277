#pragma once
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;

namespace engine {

struct PhysicsPart;

// A body moved by the physics world. Its colliders are those on its object and on the objects below it
// (down to the next body). The fields may be changed at any time; the world applies them before the
// next step. Velocities and forces act on the live body.
class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;  // linear: v ← v / (1 + drag × step) per step
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;         // follows its transform; pushes others, is never pushed
  float maxAngularVelocity = 7.0f;  // rad/s
  Vector3 centerOfMass;             // in the object's local space
  int constraints = kFreezeNone;    // RigidbodyConstraints flags
  float sleepThreshold = 0.005f;    // kinetic energy per unit mass below which it may sleep

  ~Rigidbody() override;
  void OnEnable() override;
  void OnDisable() override;

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // rad/s
  void SetAngularVelocity(Vector3 w);
  Vector3 position() const;  // of the object, as the world sees it
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  // Pushes away from `position`, falling off linearly to zero at `radius` (radius 0: full strength at
  // any distance); the explosion centre is lowered by `upwardsModifier`, which lifts the push.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // Teleports to the pose (and keeps the velocity).
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion r);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  static void Describe(TypeBuilder<Rigidbody>& t);

  btRigidBody* bulletBody() const { return body_; }
  // Velocities at the start of the current step, before forces and the solver.
  Vector3 preVelocity() const { return preVelocity_; }
  Vector3 preAngularVelocity() const { return preAngularVelocity_; }
  uint64_t serial() const { return serial_; }

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  bool Live() const { return body_ != nullptr; }
  uint64_t serial_ = 0;
  btRigidBody* body_ = nullptr;
  PhysicsPart* part_ = nullptr;
  PhysicsPart* triggerPart_ = nullptr;
  // What the world last gave Bullet, so changed fields are noticed.
  float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1, appliedStep_ = -1;
  bool appliedGravity_ = false, appliedKinematic_ = false;
  int appliedConstraints_ = -1;
  Vector3 appliedCenter_;
  bool massDirty_ = true;
  // Velocities at the start of the step, for collision speeds.
  Vector3 preVelocity_, preAngularVelocity_;
  bool registered_ = false;
};

}  // namespace engine
