#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Tyre.h"

namespace engine {

class Collider;
class Rigidbody;
class PhysicsWorld;
struct PhysicsWorldImpl;

struct JointSpring {
  float spring = 35000.0f;      // N/m
  float damper = 2000.0f;       // N·s/m
  float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed; the rest point under load
};

struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir;
  Vector3 sidewaysDir;
  float force = 0;         // suspension (normal) force, N
  float forwardSlip = 0;   // positive when braking (the tyre turns slower than the ground passes)
  float sidewaysSlip = 0;  // lateral over forward speed, positive to the right
  Collider* collider = nullptr;
};

// A wheel on the body above it: the wheel centre hangs below this object's position (plus `center`)
// along the body's down axis, travelling `suspensionDistance`. Each step it sweeps its shape (a sphere
// of the wheel's radius) down once, skipping its own vehicle: from two radii above the mount (so a wheel
// already in the ground finds the top of what it is in) to as far below its travel as the mount falls
// in the step. A terrain is met on its own triangle under the wheel centre, now or a step ahead; faces
// are met from the mount's side, so a contact never pushes the wheel down. Then it substeps springs,
// bump stops (solved together, lifting a wheel that is inside the ground back out), and tyre forces
// within the friction ellipse and the wheel's spin, the wheels taking turns in alternating order. At
// very low speed and with the brake holding the wheel still, grip comes from solver rows bounded by
// μ × load, so parked vehicles do not creep. The body's mass is shared among its wheels so that their
// weights balance about the centre of mass (nearest an even split where more than three wheels leave a
// choice); each spring carries its share at its target position, so the body rests level.
class WheelCollider : public Component {
 public:
  Vector3 center;
  float radius = 0.5f;
  float suspensionDistance = 0.25f;
  // Where tyre and suspension forces act: this far above the wheel's base at rest (the suspension at
  // its target), under the wheel's mount. Slip and suspension speed are still taken at the contact.
  float forceAppPointDistance = 0.25f;
  float mass = 100.0f;
  float wheelDampingRate = 1.0f;  // N·m·s: spin lost to bearings and the road
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.75f, 1.75f};
  WheelFrictionCurve sidewaysFriction{0.25f, 1.0f, 0.5f, 0.75f, 2.0f};
  float motorTorque = 0;  // N·m, positive drives forward
  float brakeTorque = 0;  // N·m, ≥ 0
  float steerAngle = 0;   // degrees about the body's up axis, positive turns right
  // The ground under the wheel, as game code reads it (the physics knows shapes, not surfaces): the
  // weights of the terrain layers under the last contact (all 0 off a terrain), and the grip that
  // ground gives, a multiple of both friction curves (1 on dirt and rock, less on mud).
  std::array<float, 4> groundLayerWeights{};
  float groundGrip = 1.0f;

  WheelCollider();
  ~WheelCollider() override;
  void OnEnable() override;
  void OnDisable() override;

  float rpm() const { return angularVelocity_ * 60.0f / (2.0f * Mathf::PI); }
  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit* hit) const;
  // The wheel centre and its rotation (steer and spin) in the world.
  void GetWorldPose(Vector3* position, Quaternion* rotation) const;
  Rigidbody* attachedRigidbody() const;
  float sprungMass() const { return sprungMass_; }  // this wheel's share of the body's mass, kg
  float compression() const { return compression_; }

  static void Describe(TypeBuilder<WheelCollider>& t);
  static void StepAll(PhysicsWorldImpl& world, float dt);
  uint64_t serial() const { return serial_; }

 private:
  friend struct PhysicsWorldImpl;
  friend struct WheelStep;
  uint64_t serial_ = 0;
  bool registered_ = false;
  bool grounded_ = false;
  float angularVelocity_ = 0;  // rad/s
  float spin_ = 0;             // degrees, for the pose
  float compression_ = 0;      // m, 0 fully extended
  float sprungMass_ = 0;
  float lastMotor_ = 0, lastBrake_ = 0, lastSteer_ = 0;
  WheelHit hit_;
  Ref<Collider> groundCollider_;
};

}  // namespace engine
