/*
 * Ties a rigid body to another body, or to the world, with a Bullet constraint that can break
 * under load. A joint registers with the current world while enabled; Attach turns its anchor and
 * axis into a frame on each body and has the subclass's Build make the constraint, and Detach
 * undoes that. BeforeStep clears the feedback the solver writes, and AfterStep reads it and breaks
 * an overloaded joint. The joint kinds start from one fully locked six-axis constraint and loosen
 * the axes they need.
 */
#include "engine/physics/Joints.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

Joint::Joint() = default;
Joint::~Joint() {
  if (PhysicsWorld* w = PhysicsWorld::current())
    if (registered_) w->impl().RemoveJoint(this);
}

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) {
    registered_ = true;
    w->impl().AddJoint(this);
  }
}

void Joint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current())
    if (registered_) w->impl().RemoveJoint(this);
  registered_ = false;
}

// Only takes the link down; with constraint_ null again, the next Attach builds from the current
// fields.
void Joint::Reconfigure() { Detach(); }

bool Joint::UsesBody(const Rigidbody* b) const { return attachedA_ == b || attachedB_ == b; }

void Joint::Attach() {
  if (constraint_ || broken_) return;
  PhysicsWorld* w = PhysicsWorld::current();
  Rigidbody* self = GetComponent<Rigidbody>();
  if (!w || !self || !self->bulletBody()) return;
  Rigidbody* other = connectedBody.get();
  // A connected body without a Bullet body leaves the joint unlinked, not tied to the world; a
  // later call can try again.
  if (other && (!other->bulletBody() || other == self)) return;
  btRigidBody* a = self->bulletBody();
  btRigidBody* b = other ? other->bulletBody() : &btTypedConstraint::getFixedBody();
  Transform* t = transform();
  Vector3 worldAnchor = t->TransformPoint(anchor);
  Vector3 worldAxis =
      t->TransformDirection(axis.Normalized() == Vector3::zero() ? Vector3::right() : axis.Normalized());
  Quaternion basis = Quaternion::FromToRotation(Vector3::right(), worldAxis);
  btTransform frame = ToBt(worldAnchor, basis);
  // One world frame is expressed in both bodies' spaces, so offsets and angles start at zero. The
  // anchor comes from the Transform but the inverse from the Bullet pose, so the two must agree
  // here or the gap is built into the link.
  btTransform frameA = a->getWorldTransform().inverse() * frame;
  btTransform frameB = other ? b->getWorldTransform().inverse() * frame : frame;
  owned_ = Build(a, b, frameA, frameB);
  constraint_ = owned_.get();
  feedback_ = std::make_unique<btJointFeedback>();
  constraint_->setJointFeedback(feedback_.get());
  constraint_->enableFeedback(true);
  w->bulletWorld()->addConstraint(constraint_, !enableCollision);
  attachedA_ = self;
  attachedB_ = other;
  a->activate(true);
  if (other) b->activate(true);
}

void Joint::Detach(btDiscreteDynamicsWorld* world) {
  if (!constraint_) return;
  if (!world && PhysicsWorld::current()) world = PhysicsWorld::current()->bulletWorld();
  // The world holds a bare pointer to the constraint, so it must let go before owned_ frees it.
  if (world) world->removeConstraint(constraint_);
  if (attachedA_ && attachedA_->bulletBody()) attachedA_->bulletBody()->activate(true);
  if (attachedB_ && attachedB_->bulletBody()) attachedB_->bulletBody()->activate(true);
  owned_.reset();
  constraint_ = nullptr;
  attachedA_ = attachedB_ = nullptr;
}

void Joint::BeforeStep() {
  // Bullet writes feedback only for constraints it solves, so without this a joint between
  // sleeping bodies would keep reporting an old force.
  if (!feedback_) return;
  *feedback_ = btJointFeedback();
}

void Joint::AfterStep(float) {
  if (!constraint_) return;
  // The solver reports force (impulse over the step), so the threshold means the same at any step.
  btVector3 f = feedback_->m_appliedForceBodyA, t = feedback_->m_appliedTorqueBodyA;
  force_ = FromBt(f);
  torque_ = FromBt(t);
  // With breakForce 500, a force of (300, 400, 0) has length 500 and holds; (300, 410, 0), about
  // 508, breaks. After that broken_ makes Attach refuse to link again.
  if (f.length() > breakForce || t.length() > breakTorque) {
    broken_ = true;
    Detach();
    Destroy(this);
  }
}

void Joint::DescribeBase(ComponentType& type) {
  TypeBuilder<Joint> t(type);
  ENGINE_FIELDS(t, connectedBody, anchor, axis, breakForce, breakTorque, enableCollision);
}

namespace {
// Axes 0 to 2 are linear, 3 to 5 angular. Bullet takes equal limits as locked and a lower limit
// above the upper as free, hence the 1, -1 pairs in the Build methods.
std::unique_ptr<btGeneric6DofSpring2Constraint> SixDof(void* a, void* b, const btTransform& fa,
                                                       const btTransform& fb) {
  auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*static_cast<btRigidBody*>(a),
                                                            *static_cast<btRigidBody*>(b), fa, fb);
  c->setLinearLowerLimit(btVector3(0, 0, 0));
  c->setLinearUpperLimit(btVector3(0, 0, 0));
  c->setAngularLowerLimit(btVector3(0, 0, 0));
  c->setAngularUpperLimit(btVector3(0, 0, 0));
  return c;
}
}  // namespace

std::unique_ptr<btTypedConstraint> HingeJoint::Build(void* a, void* b, const btTransform& fa,
                                                     const btTransform& fb) {
  auto c = SixDof(a, b, fa, fb);
  if (useLimits) {
    // Axis 3 and rotational motor 0 are the same axis, the turn about the frame's X.
    c->setLimit(3, limits.min * Mathf::Deg2Rad, limits.max * Mathf::Deg2Rad);
    c->getRotationalLimitMotor(0)->m_bounce = limits.bounciness;
  } else {
    c->setLimit(3, 1, -1);  // free
  }
  return c;
}

float HingeJoint::angle() const {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(constraint_);
  if (!c) return 0;
  // Refreshes the angle from the bodies' present poses.
  c->calculateTransforms();
  return c->getAngle(0) * Mathf::Rad2Deg;
}

void HingeJoint::Describe(TypeBuilder<HingeJoint>& t) {
  DescribeBase(t.type());
  ENGINE_FIELDS(t, useLimits);
}

std::unique_ptr<btTypedConstraint> FixedJoint::Build(void* a, void* b, const btTransform& fa,
                                                     const btTransform& fb) {
  return SixDof(a, b, fa, fb);
}

void FixedJoint::Describe(TypeBuilder<FixedJoint>& t) { DescribeBase(t.type()); }

std::unique_ptr<btTypedConstraint> ConfigurableJoint::Build(void* a, void* b, const btTransform& fa,
                                                            const btTransform& fb) {
  auto c = SixDof(a, b, fa, fb);
  ConfigurableJointMotion motions[6] = {xMotion,        yMotion,        zMotion,
                                        angularXMotion, angularYMotion, angularZMotion};
  for (int i = 0; i < 6; ++i) {
    float limit = i < 3 ? linearLimit : angularLimit * Mathf::Deg2Rad;
    // An angularLimit of 120 degrees is 2.09 radians and is cut to 1.5; 45 degrees, 0.785, passes
    // unchanged.
    if (i == 4) limit = std::min(limit, 1.5f);  // the middle Euler axis stays inside ±90°
    switch (motions[i]) {
      case ConfigurableJointMotion::Locked: c->setLimit(i, 0, 0); break;
      case ConfigurableJointMotion::Limited: c->setLimit(i, -limit, limit); break;
      case ConfigurableJointMotion::Free: c->setLimit(i, 1, -1); break;
    }
    // The spring pulls towards offset 0, the formed pose. Without a spring, positionDamper has no
    // effect.
    if (i < 3 && motions[i] != ConfigurableJointMotion::Locked && positionSpring > 0) {
      c->enableSpring(i, true);
      c->setStiffness(i, positionSpring);
      c->setDamping(i, positionDamper);
      c->setEquilibriumPoint(i, 0);
    }
  }
  return c;
}

void ConfigurableJoint::Describe(TypeBuilder<ConfigurableJoint>& t) {
  DescribeBase(t.type());
  const std::initializer_list<std::pair<const char*, ConfigurableJointMotion>> motion = {
      {"Locked", ConfigurableJointMotion::Locked},
      {"Limited", ConfigurableJointMotion::Limited},
      {"Free", ConfigurableJointMotion::Free}};
  ENGINE_ENUM(t, xMotion, motion);
  ENGINE_ENUM(t, yMotion, motion);
  ENGINE_ENUM(t, zMotion, motion);
  ENGINE_ENUM(t, angularXMotion, motion);
  ENGINE_ENUM(t, angularYMotion, motion);
  ENGINE_ENUM(t, angularZMotion, motion);
  ENGINE_FIELDS(t, linearLimit, angularLimit, positionSpring, positionDamper);
}

}  // namespace engine
