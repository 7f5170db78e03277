#pragma once
#include <limits>
#include <memory>

#include "engine/core/Component.h"

class btTypedConstraint;
class btTransform;
class btDiscreteDynamicsWorld;
struct btJointFeedback;

namespace engine {

class Rigidbody;

// A link between the body on this object and `connectedBody` (or the world when that is empty). The
// anchor and axis are in this object's local space; the connected side is fixed where it is when the
// joint forms. A joint whose constraint force goes above `breakForce` (or torque above `breakTorque`)
// in a step breaks: it is removed and its component destroyed. Removing a joint frees the bodies at once.
class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor;
  Vector3 axis = Vector3::right();
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  bool enableCollision = false;

  Joint();
  ~Joint() override;
  void OnEnable() override;
  void OnDisable() override;

  bool broken() const { return broken_; }
  // Constraint force and torque of the last step.
  Vector3 currentForce() const { return force_; }
  Vector3 currentTorque() const { return torque_; }
  // Rebuilds the link after its fields changed.
  void Reconfigure();

  // Used by the physics world.
  void Attach();
  void Detach(btDiscreteDynamicsWorld* world = nullptr);
  bool UsesBody(const Rigidbody* b) const;
  void BeforeStep();
  void AfterStep(float dt);

 protected:
  static void DescribeBase(ComponentType& t);
  // Builds the constraint between the frames (X along the axis) on both bodies.
  virtual std::unique_ptr<btTypedConstraint> Build(void* bodyA, void* bodyB, const btTransform& frameA,
                                                   const btTransform& frameB) = 0;
  btTypedConstraint* constraint_ = nullptr;

 private:
  std::unique_ptr<btTypedConstraint> owned_;
  std::unique_ptr<btJointFeedback> feedback_;
  Rigidbody* attachedA_ = nullptr;
  Rigidbody* attachedB_ = nullptr;
  bool broken_ = false;
  bool registered_ = false;
  Vector3 force_, torque_;
};

struct JointLimits {
  float min = 0;  // degrees
  float max = 0;
  float bounciness = 0;
};

// Turns about one axis through the anchor, within limits when `useLimits`.
class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  // Angle about the axis since the joint formed, in degrees.
  float angle() const;
  static void Describe(TypeBuilder<HingeJoint>& t);

 protected:
  std::unique_ptr<btTypedConstraint> Build(void* a, void* b, const btTransform& fa,
                                           const btTransform& fb) override;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
 public:
  static void Describe(TypeBuilder<FixedJoint>& t);

 protected:
  std::unique_ptr<btTypedConstraint> Build(void* a, void* b, const btTransform& fa,
                                           const btTransform& fb) override;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

// Six degrees of freedom, each locked, limited or free, along the joint frame (X = axis); moving linear
// axes may carry a spring towards the formed pose.
class ConfigurableJoint : public Joint {
 public:
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  float linearLimit = 0;     // metres either way on limited linear axes
  float angularLimit = 45;   // degrees either way on limited angular axes
  float positionSpring = 0;  // N/m on moving linear axes
  float positionDamper = 0;  // N·s/m
  static void Describe(TypeBuilder<ConfigurableJoint>& t);

 protected:
  std::unique_ptr<btTypedConstraint> Build(void* a, void* b, const btTransform& fa,
                                           const btTransform& fb) override;
};

}  // namespace engine
