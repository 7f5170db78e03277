/*
 * Answers ray and sphere queries against the current physics world and passes its gravity and
 * layer settings through. A query normalizes its direction, flushes the world, picks a finite
 * length and lets Bullet search with a callback that filters by layer and trigger. The callback
 * also remembers which child shape was hit, from which FillHit finds the collider and its object.
 * On a miss the caller's hit is left untouched.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

bool Accepts(const btCollisionObject* o, int layerMask) {
  const PhysicsPart* p = PartOf(o);
  if (!p) return false;
  // The unsigned cast keeps the shift well defined for negative masks such as kAllLayers. Mask 5
  // accepts layers 0 and 2.
  if (!((static_cast<uint32_t>(layerMask) >> (p->layer & 31)) & 1u)) return false;
  return !p->trigger || Physics::queriesHitTriggers;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  int mask;
  int child = -1;
  RayCallback(const btVector3& from, const btVector3& to, int layerMask)
      : ClosestRayResultCallback(from, to), mask(layerMask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet gives shape part -1 and the child's index as the triangle index.
    // Otherwise the index may be a mesh triangle, which must not select a collider, so child is
    // -1. Bullet reports only hits nearer than the best so far, so the last child kept belongs to
    // the nearest hit.
    child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex
                                                                        : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  int mask;
  int child = -1;
  SweepCallback(const btVector3& from, const btVector3& to, int layerMask)
      : ClosestConvexResultCallback(from, to), mask(layerMask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex
                                                                        : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// A finite length for an unlimited query: far enough to leave everything in the world behind.
float Reach(PhysicsWorld* w, Vector3 origin, float maxDistance) {
  if (std::isfinite(maxDistance)) return maxDistance;
  btVector3 lo, hi;
  w->bulletWorld()->getBroadphase()->getBroadphaseAabb(lo, hi);
  // Bounds of (0, 0, 0) to (20, 10, 20) have diagonal 30; from (10, 5, -30) the centre is 40 away,
  // giving 71, while the farthest corner is about 51 away.
  return (hi - lo).length() + (ToBt(origin) - (lo + hi) * 0.5f).length() + 1.0f;
}

void FillHit(RaycastHit* hit, const btCollisionObject* o, int child, Vector3 point, Vector3 normal,
             float distance) {
  if (!hit) return;
  PhysicsPart* p = PartOf(o);
  hit->point = point;
  hit->normal = normal;
  hit->distance = distance;
  // Accepts has already refused objects without a part, so p is not null here.
  hit->collider = p->ColliderAt(child);
  hit->rigidbody = p->body;
  hit->gameObject = hit->collider ? hit->collider->gameObject() : p->owner;
  hit->transform = hit->gameObject->transform();
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
  PhysicsWorld* w = PhysicsWorld::current();
  Vector3 dir = direction.Normalized();
  // Written as a negation so that a NaN distance is refused too.
  if (!w || dir == Vector3::zero() || !(maxDistance > 0)) return false;
  // Must come before Reach, which reads the broadphase bounds that pending changes may alter.
  w->Flush();
  float length = Reach(w, origin, maxDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, layerMask);
  w->bulletWorld()->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  FillHit(hit, cb.m_collisionObject, cb.child, FromBt(cb.m_hitPointWorld),
          FromBt(cb.m_hitNormalWorld.normalized()), cb.m_closestHitFraction * length);
  return true;
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit, float maxDistance,
                         int layerMask) {
  PhysicsWorld* w = PhysicsWorld::current();
  Vector3 dir = direction.Normalized();
  if (!w || dir == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) return false;
  w->Flush();
  float length = Reach(w, origin, maxDistance);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  SweepCallback cb(from.getOrigin(), to.getOrigin(), layerMask);
  w->bulletWorld()->convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit()) return false;
  // The distance is how far the sphere's centre travelled, not how far the contact point lies from
  // the origin.
  FillHit(hit, cb.m_hitCollisionObject, cb.child, FromBt(cb.m_hitPointWorld),
          FromBt(cb.m_hitNormalWorld.normalized()), cb.m_closestHitFraction * length);
  return true;
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::current();
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}
void Physics::SetGravity(Vector3 g) {
  // Without a current world the setting is dropped, not kept for a later one.
  if (PhysicsWorld* w = PhysicsWorld::current()) w->SetGravity(g);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->GetIgnoreLayerCollision(a, b);
}

}  // namespace engine
