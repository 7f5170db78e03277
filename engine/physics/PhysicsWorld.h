#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;

namespace engine {

struct PhysicsWorldImpl;

// The physics world, plugged into the engine's fixed steps: one Bullet step per fixed step with the
// step length the engine gives. Single-threaded and deterministic: two fresh worlds fed the same
// inputs end in the same state. One world at a time; it registers itself with the current engine.
//
// Each step: pending component changes are applied and bodies moved by game code (or kinematic ones)
// take their transforms; wheels run; Bullet steps once (gravity and forces act once per step); poses
// are written back; joints past their break force break; then trigger and collision calls.
class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld* current() { return current_; }

  void PhysicsStep(float stepLength) override;
  // Applies pending changes now, so queries see colliders added this frame.
  void Flush();

  Vector3 gravity() const;
  void SetGravity(Vector3 g);
  // Layers whose pairs never touch (both directions), for collisions, triggers and wheel contacts.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // A digest of every body's pose and velocities, in creation order.
  uint64_t StateHash() const;
  int stepCount() const;
  btDiscreteDynamicsWorld* bulletWorld() const;
  PhysicsWorldImpl& impl() { return *impl_; }

 private:
  static PhysicsWorld* current_;
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace engine
