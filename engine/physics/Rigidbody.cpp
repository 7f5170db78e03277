/*
 * Passes a body's state queries, velocity changes and forces to the Bullet body in body_, and
 * leaves registration to the current PhysicsWorld. While body_ is null, pose queries fall back to
 * the transform, velocities read as zero, and velocity or force calls are dropped, not queued.
 * Calls that push or move the body also wake it, since Bullet does not advance a sleeping one.
 * MovePosition and MoveRotation write the transform, which the world hands to Bullet in its next
 * step.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

Rigidbody::~Rigidbody() {
  // With no current world there is nothing left to unregister from.
  if (registered_ && PhysicsWorld::current()) PhysicsWorld::current()->impl().RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().RemoveBody(this);
}

Vector3 Rigidbody::velocity() const { return Live() ? FromBt(body_->getLinearVelocity()) : Vector3(); }
void Rigidbody::SetVelocity(Vector3 v) {
  if (!Live()) return;
  body_->setLinearVelocity(ToBt(v));
  body_->activate(true);
}
Vector3 Rigidbody::angularVelocity() const {
  return Live() ? FromBt(body_->getAngularVelocity()) : Vector3();
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (!Live()) return;
  body_->setAngularVelocity(ToBt(w));
  body_->activate(true);
}

Vector3 Rigidbody::position() const {
  if (!Live()) return transform()->position();
  // Bullet's origin sits at the centre of mass, so the offset is undone in body space to get the
  // object's origin. Unrotated, with centerOfMass (0, 1, 0) and the Bullet body at (0, 5, 0), this
  // gives (0, 4, 0).
  btTransform t =
      body_->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(centerOfMass)).inverse();
  return FromBt(t.getOrigin());
}
Quaternion Rigidbody::rotation() const {
  return Live() ? FromBt(body_->getWorldTransform().getRotation()) : transform()->rotation();
}
Vector3 Rigidbody::worldCenterOfMass() const {
  return Live() ? FromBt(body_->getCenterOfMassPosition()) : transform()->TransformPoint(centerOfMass);
}
Vector3 Rigidbody::GetPointVelocity(Vector3 p) const {
  if (!Live()) return {};
  // Despite its name, the Bullet call takes an offset from the centre of mass in world axes, so no
  // rotation is applied.
  return FromBt(body_->getVelocityInLocalPoint(ToBt(p) - body_->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (!Live() || isKinematic) return;
  body_->activate(true);
  float m = mass;
  // Bullet divides by mass, so the modes that ignore mass multiply by it first: an Acceleration of
  // 3 on mass 2 applies a force of 6. Forces act over the next step; impulses change the velocity
  // at once.
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * m)); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(f * m)); break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (!Live() || isKinematic) return;
  body_->activate(true);
  btVector3 torque = ToBt(t);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // Mass ignored: scale by the inertia about the body's own axes.
    btVector3 local = torque * body_->getWorldTransform().getBasis();
    btVector3 inv = body_->getInvInertiaDiagLocal();
    // An axis with zero inverse inertia cannot turn, so it gets no torque, which also avoids
    // dividing by zero.
    for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
    torque = body_->getWorldTransform().getBasis() * local;
  }
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    body_->applyTorque(torque);
  else
    body_->applyTorqueImpulse(torque);
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
  if (!Live() || isKinematic) return;
  body_->activate(true);
  // The lever arm runs from the centre of mass, so a push through that point adds no torque.
  btVector3 rel = ToBt(p) - body_->getCenterOfMassPosition();
  btVector3 force = ToBt(f);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) force *= mass;
  // Bullet's own calls scale the torque by the linear factor, so a frozen axis would lose it too.
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    body_->applyCentralForce(force);
    body_->applyTorque(rel.cross(force));
  } else {
    body_->applyCentralImpulse(force);
    body_->applyTorqueImpulse(rel.cross(force));
  }
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Live() || isKinematic) return;
  Vector3 com = worldCenterOfMass();
  float distance = Vector3::Distance(com, position);
  float scale = 1.0f;
  if (radius > 0) {
    if (distance >= radius) return;
    // Falloff uses the distance to the unlowered centre; upwardsModifier only tilts the direction.
    // At distance 4 of radius 10, 0.6 of the force remains.
    scale = 1.0f - distance / radius;
  }
  Vector3 from = position - Vector3::up() * upwardsModifier;
  Vector3 dir = (com - from).Normalized();
  // With no direction to push along, as when the lowered centre meets the centre of mass, the push
  // goes straight up.
  if (dir == Vector3::zero()) dir = Vector3::up();
  AddForce(dir * (force * scale), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
  if (!Live()) {
    transform()->SetPosition(p);
    return;
  }
  // Until the world takes up the transform, position() still returns the Bullet body's old pose.
  transform()->SetPosition(p);
  body_->activate(true);
}

void Rigidbody::MoveRotation(Quaternion r) {
  transform()->SetRotation(r);
  if (Live()) body_->activate(true);
}

bool Rigidbody::IsSleeping() const { return Live() && !body_->isActive(); }
void Rigidbody::Sleep() {
  // Velocities are cleared first so that the body does not resume its old motion when woken.
  if (Live() && !isKinematic) {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
    // Bounds are refreshed for awake bodies only: bring them to where it stopped.
    if (PhysicsWorld* w = PhysicsWorld::current(); w && body_->getBroadphaseHandle())
      w->bulletWorld()->updateSingleAabb(body_);
  }
}
void Rigidbody::WakeUp() {
  if (Live()) body_->activate(true);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  ENGINE_FIELDS(t, mass, drag, angularDrag, useGravity, isKinematic, maxAngularVelocity, centerOfMass,
                constraints, sleepThreshold);
}

}  // namespace engine
