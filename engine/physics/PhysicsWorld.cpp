/*
 * Drives Bullet from the engine's components and carries the results back to their transforms.
 * Colliders are gathered into parts, each holding one Bullet object: a body has a solid part and
 * perhaps a trigger part, and a static object can have the same two without a body. Adding or
 * changing a collider marks things dirty, and Flush regroups colliders, rebuilds parts and applies
 * body settings. Step runs Flush, the transform sync, joints and wheels, one Bullet step, the
 * write-back and the contact events, in that order. Lists keep serial or creation order because
 * Bullet's results depend on order.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

PhysicsWorld* PhysicsWorld::current_ = nullptr;

namespace {

// Pairs the world never wants: parts of one body, two static parts, layers kept apart.
struct PartFilter : btOverlapFilterCallback {
  PhysicsWorldImpl* w;
  explicit PartFilter(PhysicsWorldImpl* world) : w(world) {}
  // Bullet asks this when two bounds start to overlap, and a pair refused here never reaches the
  // narrow phase. The answer is not asked for again while the overlap lasts, so a change of layer
  // or mask has to take the part out and add it back.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    PhysicsPart* a = PartOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    PhysicsPart* b = PartOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // An object without a part belongs to nobody here and collides with nothing.
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;
    if (!a->body && !b->body) return false;
    return w->LayersTouch(a->layer, b->layer);
  }
};

// The list must already be sorted by serial. Serials are handed out once and kept, so a component
// that leaves and comes back takes its old place whatever the order of the calls.
template <typename T>
void InsertBySerial(std::vector<T*>& list, T* item) {
  auto at = std::lower_bound(list.begin(), list.end(), item,
                             [](const T* x, const T* y) { return x->serial() < y->serial(); });
  list.insert(at, item);
}

// Position and rotation only; scale goes into the shapes when a part is rebuilt.
btTransform OwnerPose(GameObject* o) {
  Transform* t = o->transform();
  return ToBt(t->position(), t->rotation());
}

}  // namespace

// ---- world ---------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld* w) : owner(w) {
  // Each of these keeps raw pointers to the ones made before it, so the order of creation is fixed
  // and the world has to go first at teardown.
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
  filter = std::make_unique<PartFilter>(this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  world->setGravity(ToBt(gravity));
  // Constraint forces are read back for break forces; warm starting keeps stacks and joints calm.
  world->getSolverInfo().m_solverMode |= SOLVER_USE_WARMSTARTING;
  // Only awake objects have their bounds refreshed each step; whatever moves a sleeping or static
  // object (transform sync, teleports, Sleep) refreshes its bounds itself.
  world->setForceUpdateAllAabbs(false);
  // Every layer starts out touching every other; IgnoreLayerCollision clears bits.
  layerMask.fill(~0u);
  // This hook is one global for all of Bullet. It is called only for objects that carry the custom
  // material flag, which RebuildPart sets on meshes and terrain.
  gContactAddedCallback = PhysicsContactAdded;
}

// The order matters: constraints go before the bodies they point to, parts leave the Bullet world
// before their objects are freed, and shapes are freed only after the objects that use them. The
// components outlive the world, so their pointers and flags are reset and they can register with a
// later one.
PhysicsWorldImpl::~PhysicsWorldImpl() {
  contacts.Close();
  for (Joint* j : std::vector<Joint*>(joints)) j->Detach(world.get());
  for (WheelCollider* w : wheels) w->registered_ = false;
  for (auto& p : parts)
    if (p) RemovePartFromWorld(p.get());
  // An object's watcher slot may hold something else by now, so it is cleared only where it still
  // points to this part.
  for (auto& p : parts)
    if (p && p->owner->watcher() == p.get()) p->owner->SetWatcher(nullptr);
  for (auto [serial, c] : colliders) {
    if (!c) continue;
    c->part_ = nullptr;
    c->registered_ = false;
    c->queued_ = false;
    // The shape is freed below, so a later world has to build a new one.
    c->shapeDirty_ = true;
  }
  changed.clear();
  for (Rigidbody* b : bodies) {
    b->body_ = nullptr;
    b->part_ = b->triggerPart_ = nullptr;
    b->registered_ = false;
  }
  parts.clear();
  for (auto [serial, c] : colliders)
    if (c) c->shape_.reset();
  world.reset();
}

PhysicsWorld::PhysicsWorld() {
  assert(!current_ && "one physics world at a time");
  current_ = this;
  impl_ = std::make_unique<PhysicsWorldImpl>(this);
  if (Engine* e = Engine::currentOrNull()) e->AddSystem(this);
}

// Taken down in reverse: the engine stops stepping the system first, and current_ stays set until
// the implementation has let go of its components.
PhysicsWorld::~PhysicsWorld() {
  if (Engine* e = Engine::currentOrNull()) e->RemoveSystem(this);
  impl_.reset();
  current_ = nullptr;
}

void PhysicsWorld::PhysicsStep(float stepLength) { impl_->Step(stepLength); }
void PhysicsWorld::Flush() { impl_->Flush(); }
Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->gravity = g;
  impl_->world->setGravity(ToBt(g));
  // Bullet passes new world gravity on to awake bodies only. Storing the opposite of useGravity
  // makes ApplyBodySettings see a difference and set it on each body, sleeping ones too.
  for (Rigidbody* b : impl_->bodies) b->appliedGravity_ = !b->useGravity;  // re-applied next step
}
// The mask is kept symmetric, so either layer may be asked first: ignoring 3 and 5 clears bit 5 of
// entry 3 and bit 3 of entry 5. Layers wrap at 32, so 33 means 1.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  a &= 31;
  b &= 31;
  auto& m = impl_->layerMask;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Existing pairs are filtered again.
  for (auto& p : impl_->parts)
    if (p && p->inWorld) {
      impl_->RemovePartFromWorld(p.get());
      impl_->AddPartToWorld(p.get());
    }
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !impl_->LayersTouch(a, b); }
int PhysicsWorld::stepCount() const { return impl_->steps; }
btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() const { return impl_->world.get(); }

// Folds the exact bits of each pose and velocity into one number, so two runs can be compared step
// by step. It is strict: a difference in the last bit, or 0 against -0, changes the result. Bodies
// and wheels are walked in serial order, since the mixing depends on order.
uint64_t PhysicsWorld::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Bytes are taken by shifting, low byte first, so the result does not depend on the machine's
    // byte order.
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (i * 8)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (Rigidbody* b : impl_->bodies) {
    if (!b->body_) continue;
    const btTransform& t = b->body_->getWorldTransform();
    for (int i = 0; i < 3; ++i) mix(t.getOrigin()[i]);
    btQuaternion q = t.getRotation();
    for (int i = 0; i < 4; ++i) mix(q[i]);
    for (int i = 0; i < 3; ++i) mix(b->body_->getLinearVelocity()[i]);
    for (int i = 0; i < 3; ++i) mix(b->body_->getAngularVelocity()[i]);
  }
  for (WheelCollider* w : impl_->wheels) mix(w->rpm());
  return h;
}

// ---- registration --------------------------------------------------------------------------

Rigidbody* PhysicsWorldImpl::BodyFor(Collider* c) const {
  // Walks from the collider's own object up to the root and takes the first registered body. An
  // unregistered one is passed over, so its colliders fall to a body further up, or become static
  // when there is none.
  for (Transform* t = c->gameObject()->transform(); t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
        if (rb->registered_) return rb;
  return nullptr;
}

void PhysicsWorldImpl::AddCollider(Collider* c) {
  if (c->registered_) return;
  if (!c->serial_) c->serial_ = nextSerial++;
  c->registered_ = true;
  c->shapeDirty_ = true;
  // Holes are closed before inserting, as a collider that comes back has the same serial as the
  // hole it left.
  if (colliderHoles) {
    std::erase_if(colliders, [](const ListedCollider& l) { return !l.collider; });
    colliderHoles = false;
  }
  auto at = std::lower_bound(colliders.begin(), colliders.end(), c->serial_,
                             [](const ListedCollider& l, uint64_t s) { return l.serial < s; });
  colliders.insert(at, {c->serial_, c});
  // Which part it joins is decided in Flush, when the bodies above it are known.
  collidersDirty = true;
  MarkChanged(c);
}

void PhysicsWorldImpl::MarkChanged(Collider* c) {
  // The flag keeps a collider from being listed twice, however often it changes between two
  // flushes.
  if (c->queued_) return;
  c->queued_ = true;
  changed.push_back(c);
}

void PhysicsWorldImpl::RemoveCollider(Collider* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  // Bisected by serial, and left as a hole: a teardown removes every collider without moving the rest.
  auto at = std::lower_bound(colliders.begin(), colliders.end(), c->serial_,
                             [](const ListedCollider& l, uint64_t s) { return l.serial < s; });
  if (at != colliders.end() && at->collider == c) {
    at->collider = nullptr;
    colliderHoles = true;
  }
  if (c->queued_) {
    std::erase(changed, c);
    c->queued_ = false;
  }
  if (PhysicsPart* p = c->part_) {
    std::erase(p->colliders, c);
    c->part_ = nullptr;
    // A body's solid part stays even with no colliders left, because it holds the btRigidBody
    // itself. Trigger parts and static parts go with their last collider.
    if (p->colliders.empty() && !(p->body && !p->trigger))
      DropPart(p);
    else
      RebuildPart(p);  // at once: the part must not keep this collider's shape
  }
  // Freed only now: until the part was dropped or rebuilt, its Bullet object still pointed to this
  // shape.
  c->shape_.reset();
  c->shapeDirty_ = true;
}

// Creates the Bullet body with an empty shape. Its colliders and real mass properties come with
// the next Flush.
void PhysicsWorldImpl::AddBody(Rigidbody* b) {
  if (b->registered_) return;
  if (!b->serial_) b->serial_ = nextSerial++;
  b->registered_ = true;
  InsertBySerial(bodies, b);
  PhysicsPart* p = MakePart(b->gameObject(), b, false);
  p->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, p->empty.get());
  auto rb = std::make_unique<btRigidBody>(info);
  rb->setUserPointer(p);
  // The Bullet frame sits at the centre of mass, not at the object's origin: with the object at
  // the origin and centerOfMass (0, -0.5, 0), the Bullet body stands at y = -0.5.
  rb->setWorldTransform(OwnerPose(b->gameObject()) *
                        btTransform(btQuaternion::getIdentity(), ToBt(b->centerOfMass)));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  b->body_ = rb.get();
  b->part_ = p;
  p->object = std::move(rb);
  b->massDirty_ = true;
  b->appliedKinematic_ = b->isKinematic;
  b->appliedCenter_ = b->centerOfMass;
  b->appliedMass_ = -1;
  // Colliders on this object and below it may now belong to this body instead of an outer one or
  // the static world.
  collidersDirty = true;
}

void PhysicsWorldImpl::RemoveBody(Rigidbody* b) {
  if (!b->registered_) return;
  // Constraints hold pointers to the btRigidBody, so they are detached before it is destroyed.
  for (Joint* j : std::vector<Joint*>(joints))
    if (j->UsesBody(b)) j->Detach();
  b->registered_ = false;
  std::erase(bodies, b);
  for (PhysicsPart* p : {b->triggerPart_, b->part_}) {
    if (!p) continue;
    // The colliders stay registered without a part; the next Flush finds them another body or
    // makes them static.
    for (Collider* c : p->colliders) c->part_ = nullptr;
    p->colliders.clear();
    DropPart(p);
  }
  b->body_ = nullptr;
  b->part_ = b->triggerPart_ = nullptr;
  collidersDirty = true;
}

// Body parts are reached through the body. Static ones hang on the object's watcher slot, which
// holds one part and leads to the other through sibling. Returns null when there is no such part
// yet.
PhysicsPart* PhysicsWorldImpl::FindPart(GameObject* o, Rigidbody* body, bool trigger) {
  if (body) return trigger ? body->triggerPart_ : body->part_;
  PhysicsPart* watch = WatchingPart(o);
  if (watch && watch->trigger != trigger) watch = watch->sibling;
  return watch && watch->trigger == trigger ? watch : nullptr;
}

// A static object has at most one solid and one trigger part, and a body likewise. Object 7 gives
// its solid part serial 14 and its trigger part 15. The solid part of a body gets no Bullet object
// here, as AddBody supplies the btRigidBody.
PhysicsPart* PhysicsWorldImpl::MakePart(GameObject* o, Rigidbody* body, bool trigger) {
  auto p = std::make_unique<PhysicsPart>();
  // Objects are numbered in creation order; pairs and their calls follow it.
  p->serial = o->instanceId() * 2 + (trigger ? 1 : 0);
  p->owner = o;
  p->body = body;
  p->trigger = trigger;
  p->layer = o->layer;
  if (!(body && !trigger)) {
    p->object = std::make_unique<btCollisionObject>();
    p->object->setUserPointer(p.get());
    if (trigger)
      p->object->setCollisionFlags(p->object->getCollisionFlags() |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  if (body && trigger) body->triggerPart_ = p.get();
  if (!body) {
    // Batched parts, the solid static ones, have a broadphase proxy but are left out of Bullet's
    // object list, so its walks over that list each step do not visit them.
    p->batched = !trigger;
    // Only static parts are told of moves through the watcher and need the way back to the world;
    // bodies are polled in SyncFromTransforms.
    p->world = this;
    if (PhysicsPart* first = WatchingPart(o)) {
      first->sibling = p.get();
      p->sibling = first;
    } else {
      o->SetWatcher(p.get());
    }
  }
  PhysicsPart* raw = p.get();
  p->slot = parts.size();
  parts.push_back(std::move(p));
  partsDirty = true;
  return raw;
}

// Removes by moving the last entry into the gap, as Bullet does: taking A out of A, B, C leaves C,
// B. Does nothing when the part is not in the world.
void PhysicsWorldImpl::RemovePartFromWorld(PhysicsPart* p) {
  if (!p->inWorld) return;
  btCollisionObject* o = p->object.get();
  PhysicsPart* last = addedOrder.back();
  // Bullet fills the gap with its own last object; its list stays in step with ours unless one of the
  // two movers is batched (and the leaving object is not Bullet's last anyway).
  if (p != last && p->batched != last->batched) {
    const btCollisionObjectArray& listed = world->getCollisionObjectArray();
    // With a batched part leaving, our last entry moves forward while Bullet's list stays as it
    // is. With a batched part filling the gap, Bullet moves its own last object and we do not.
    // Both leave the two orders different.
    if (p->batched || listed[listed.size() - 1] != o) bulletOrderStale = true;
  }
  if (p->batched) {
    // What btCollisionWorld::removeCollisionObject does, without the object list.
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    broadphase->destroyProxy(proxy, dispatcher.get());
    o->setBroadphaseHandle(nullptr);
  } else if (auto* rb = btRigidBody::upcast(o)) {
    world->removeRigidBody(rb);
  } else {
    world->removeCollisionObject(o);
  }
  addedOrder[static_cast<size_t>(p->orderIndex)] = last;
  last->orderIndex = p->orderIndex;
  addedOrder.pop_back();
  // Set after the swap, since the part may itself be the last entry and have just been given its
  // old index again.
  p->orderIndex = -1;
  p->inWorld = false;
}

// The part must have its shape and pose by now, because the bounds for the broadphase are worked
// out from them. It goes to the end of addedOrder.
void PhysicsWorldImpl::AddPartToWorld(PhysicsPart* p) {
  if (p->inWorld) return;
  btCollisionObject* o = p->object.get();
  // A body that game code moved before it joined (or while it was out) joins where its object is now:
  // the pose sync only reaches parts in the world.
  Transform* t = p->owner->transform();
  if (p->body && !p->trigger && t->poseVersion() != p->seenVersion) {
    auto* rb = static_cast<btRigidBody*>(o);
    rb->setWorldTransform(OwnerPose(p->owner) *
                          btTransform(btQuaternion::getIdentity(), ToBt(p->body->centerOfMass)));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    // Marks this pose as taken, so the next sync does not treat it as another move.
    p->See(t);
  }
  if (p->batched) {
    // What btDiscreteDynamicsWorld::addCollisionObject does, without the object list.
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    o->setBroadphaseHandle(broadphase->createProxy(
        lo, hi, o->getCollisionShape()->getShapeType(), o, btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, dispatcher.get()));
  } else if (auto* rb = btRigidBody::upcast(o)) {
    world->addRigidBody(rb);
  } else {
    world->addCollisionObject(o);
  }
  p->orderIndex = static_cast<int>(addedOrder.size());
  addedOrder.push_back(p);
  p->inWorld = true;
}

// Rewrites Bullet's list in the order of addedOrder, batched parts left out. Runs just before the
// step, so many removals cost one pass.
void PhysicsWorldImpl::SyncBulletOrder() {
  if (!bulletOrderStale) return;
  bulletOrderStale = false;
  btCollisionObjectArray& listed = world->getCollisionObjectArray();
  listed.resize(0);
  for (PhysicsPart* p : addedOrder)
    if (!p->batched) {
      // Bullet finds an object to remove by this index, so it has to match the new place.
      p->object->setWorldArrayIndex(listed.size());
      listed.push_back(p->object.get());
    }
}

void PhysicsWorldImpl::DropPart(PhysicsPart* p) {
  // Running contacts are ended first, while the part and its Bullet object still exist.
  contacts.EndPairsOf(p);
  RemovePartFromWorld(p);
  if (p->body) {
    if (p->body->triggerPart_ == p) p->body->triggerPart_ = nullptr;
    if (p->body->part_ == p) p->body->part_ = nullptr;
  } else {
    // The slot passes to the other part of the object, or becomes empty when there is none.
    if (p->owner->watcher() == p) p->owner->SetWatcher(p->sibling);
    if (p->sibling) p->sibling->sibling = nullptr;
  }
  if (p->queued) std::erase(moved, p);
  // Leaves a hole instead of shifting the list, so the slots of other parts hold and Flush can
  // drop parts while it walks them.
  parts[p->slot].reset();
  partHoles = true;
}

void PhysicsWorldImpl::ClosePartHoles() {
  if (!partHoles) return;
  std::erase(parts, nullptr);
  // Erasing keeps the order, so after renumbering a lower slot still means an earlier part.
  for (size_t i = 0; i < parts.size(); ++i) parts[i]->slot = i;
  partHoles = false;
}

void PhysicsWorldImpl::QueueMoved(PhysicsPart* p) {
  // Null is accepted because callers pass a sibling that may not exist.
  if (!p || p->queued) return;
  p->queued = true;
  moved.push_back(p);
}

PhysicsPart* PhysicsWorldImpl::WatchingPart(GameObject* o) const {
  auto* watch = dynamic_cast<PhysicsPart*>(o->watcher());
  return watch && watch->world == this ? watch : nullptr;
}

void PhysicsPart::PoseChanged() {
  world->QueueMoved(this);
  world->QueueMoved(sibling);
}

// Only solid parts follow their object's layer each step; trigger parts take it when rebuilt.
void PhysicsPart::LayerChanged() { world->QueueMoved(trigger ? sibling : this); }

void PhysicsWorldImpl::AddJoint(Joint* j) {
  if (std::find(joints.begin(), joints.end(), j) == joints.end()) joints.push_back(j);
}
void PhysicsWorldImpl::RemoveJoint(Joint* j) {
  j->Detach();
  std::erase(joints, j);
}
void PhysicsWorldImpl::AddWheel(WheelCollider* w) {
  if (w->registered_) return;
  if (!w->serial_) w->serial_ = nextSerial++;
  w->registered_ = true;
  InsertBySerial(wheels, w);
}
void PhysicsWorldImpl::RemoveWheel(WheelCollider* w) {
  w->registered_ = false;
  std::erase(wheels, w);
}

// ---- building ------------------------------------------------------------------------------

void PhysicsWorldImpl::RebuildPart(PhysicsPart* p) {
  p->dirty = false;
  bool wasIn = p->inWorld;
  // Taken out before its shape changes, because the proxy and the cached pairs were made for the
  // old one.
  RemovePartFromWorld(p);
  btTransform ownerPose = OwnerPose(p->owner);
  btTransform toOwner = ownerPose.inverse();
  Rigidbody* body = p->body;
  btTransform com =
      btTransform(btQuaternion::getIdentity(), body ? ToBt(body->centerOfMass) : btVector3(0, 0, 0));
  bool onBody = body != nullptr;
  // Shapes and their poses in the part's frame (the centre of mass for bodies).
  std::vector<btTransform> locals;
  for (Collider* c : p->colliders) {
    Transform* t = c->gameObject()->transform();
    Vector3 scale = t->lossyScale();
    // A mirrored object is built with positive sizes: a scale of -2 counts as 2.
    scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // A shape is kept unless it is missing, marked dirty, or was built for the other kind of part,
    // static or body.
    if (!c->shape_ || c->shapeDirty_ || c->shapeOnBody_ != onBody) {
      if (onBody && c->StaticOnly() && !dynamic_cast<MeshCollider*>(c))
        Log::Warning("collider on \"", c->gameObject()->name, "\" only works on static objects");
      c->shape_ = c->BuildShape(scale, onBody);
      c->shapeDirty_ = false;
      c->shapeOnBody_ = onBody;
    }
    btTransform world = ToBt(t->position(), t->rotation()) *
                        btTransform(btQuaternion::getIdentity(), ToBt(c->ShapeOffset(scale)));
    // World pose to owner frame, then to the centre of mass. With the body at (10, 0, 0), its
    // centre of mass at (0, 1, 0) and the collider at (10, 3, 0), the local position is (0, 2, 0).
    locals.push_back(com.inverse() * toOwner * world);
  }
  p->compound.reset();
  btCollisionShape* shape = nullptr;
  p->local = btTransform::getIdentity();
  bool identity = locals.size() == 1 && locals[0].getOrigin().length2() < 1e-12f &&
                  locals[0].getRotation().getAngle() < 1e-6f;
  // A lone shape is used without a compound when it sits exactly on the frame, or when the part is
  // static and the offset can go into the object's pose through local. A body's pose is tied to
  // its centre of mass, so an offset shape there needs a compound.
  if (locals.size() == 1 && (identity || !body)) {
    shape = p->colliders[0]->shape_.get();
    p->local = locals[0];
  } else if (!locals.empty()) {
    p->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(locals.size()));
    for (size_t i = 0; i < locals.size(); ++i)
      p->compound->addChildShape(locals[i], p->colliders[i]->shape_.get());
    shape = p->compound.get();
  } else {
    if (!p->empty) p->empty = std::make_unique<btEmptyShape>();
    shape = p->empty.get();
  }
  p->object->setCollisionShape(shape);
  p->layer = p->owner->layer;
  // Bullet has one friction and one bounciness per object, so the part takes the plain average:
  // 0.2 and 0.6 give 0.4. With no colliders the old values stay.
  float friction = 0, restitution = 0;
  for (Collider* c : p->colliders) {
    friction += c->friction;
    restitution += c->bounciness;
  }
  if (!p->colliders.empty()) {
    p->object->setFriction(friction / p->colliders.size());
    p->object->setRestitution(restitution / p->colliders.size());
  }
  // Meshes and terrain smooth their internal edges in the contact-added hook.
  int type = shape->getShapeType();
  p->hasEdgeInfo = type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == TERRAIN_SHAPE_PROXYTYPE;
  int flags = p->object->getCollisionFlags();
  if (p->hasEdgeInfo)
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  else
    flags &= ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  p->object->setCollisionFlags(flags);
  if (body && !p->trigger) {
    // Inertia comes from the shape, so new colliders mean new mass properties even at the same
    // mass.
    body->massDirty_ = true;
    ApplyBodySettings(body, lastStep);
  } else if (body) {
    p->object->setWorldTransform(body->body_->getWorldTransform());
    // Kept awake, so Bullet refreshes its bounds each step as it follows the body.
    p->object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    p->object->setWorldTransform(ownerPose * p->local);
    p->See(p->owner->transform());
    // Solid static objects count as asleep, as Bullet's own static bodies do: an active one keeps every
    // pair with a sleeping body in the narrow phase each step. Triggers stay active, so they still see
    // sleeping bodies enter and stay.
    p->object->forceActivationState(p->trigger ? ACTIVE_TAG : ISLAND_SLEEPING);
  }
  if (body || !p->colliders.empty() || wasIn) AddPartToWorld(p);
  if (!body && p->colliders.empty()) RemovePartFromWorld(p);
}

// Compares each setting with the value last applied and passes on only what differs, so calling it
// for every body at each Flush is cheap.
void PhysicsWorldImpl::ApplyBodySettings(Rigidbody* b, float dt) {
  btRigidBody* rb = b->body_;
  if (!rb) return;
  bool kinematicChanged = b->isKinematic != b->appliedKinematic_;
  if (b->centerOfMass != b->appliedCenter_) {
    // The body's frame sits at the centre of mass: move it, keep the object where it is.
    btTransform pose =
        rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(b->appliedCenter_)).inverse();
    // Recorded before the rebuild, because RebuildPart calls this method again and would otherwise
    // come back here without end.
    b->appliedCenter_ = b->centerOfMass;
    rb->setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), ToBt(b->centerOfMass)));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    if (b->part_) RebuildPart(b->part_);
    return;  // the rebuild applied the rest
  }
  if (b->massDirty_ || kinematicChanged || b->mass != b->appliedMass_ ||
      b->constraints != b->appliedConstraints_) {
    bool wasIn = b->part_ && b->part_->inWorld;
    // Bullet looks at the kinematic flag when a body is added, so the body leaves before the flag
    // changes and joins again afterwards.
    if (kinematicChanged && wasIn) RemovePartFromWorld(b->part_);
    b->massDirty_ = false;
    b->appliedMass_ = b->mass;
    b->appliedKinematic_ = b->isKinematic;
    b->appliedConstraints_ = b->constraints;
    int flags = rb->getCollisionFlags();
    if (b->isKinematic) {
      rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->setActivationState(DISABLE_DEACTIVATION);
    } else {
      rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet reads a mass of zero as immovable, so a dynamic body gets at least a tiny one.
      float m = std::max(b->mass, 1e-6f);
      btVector3 inertia(0, 0, 0);
      btCollisionShape* shape = rb->getCollisionShape();
      if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
        shape->calculateLocalInertia(m, inertia);
      else
        inertia = btVector3(1, 1, 1) * (0.4f * m * 0.25f);  // a half-metre ball
      rb->setMassProps(m, inertia);
      rb->updateInertiaTensor();
      if (kinematicChanged) {
        // It starts at rest where it was led to.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
      }
      // Bullet's plain setActivationState does not leave DISABLE_DEACTIVATION, so the state is
      // forced; otherwise a body that was once kinematic could not fall asleep.
      if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
      rb->activate(true);
    }
    // A factor of 0 blocks motion along that world axis: freezing position Y gives (1, 0, 1).
    int c = b->constraints;
    rb->setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    rb->setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // Bullet stores gravity as a force, which depends on the mass just set, so the block below is
    // made to run.
    b->appliedGravity_ = !b->useGravity;
    if (kinematicChanged && wasIn) AddPartToWorld(b->part_);
  }
  if (b->useGravity != b->appliedGravity_) {
    b->appliedGravity_ = b->useGravity;
    int flags = rb->getFlags();
    if (b->useGravity) {
      rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(ToBt(gravity));
    } else {
      rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(btVector3(0, 0, 0));
    }
  }
  if (b->drag != b->appliedDrag_ || b->angularDrag != b->appliedAngularDrag_ || dt != b->appliedStep_) {
    b->appliedDrag_ = b->drag;
    b->appliedAngularDrag_ = b->angularDrag;
    b->appliedStep_ = dt;
    // Bullet scales by (1 - d)^dt; this makes that 1 / (1 + drag × dt).
    auto damping = [dt](float drag) {
      // With drag 1 and a step of 0.02 this is 1 - 1.02^-50, about 0.63; Bullet's (1 - 0.63)^0.02
      // then scales the velocity by 1 / 1.02.
      return drag <= 0 ? 0.0f : 1.0f - std::pow(1.0f + dt * drag, -1.0f / dt);
    };
    rb->setDamping(damping(b->drag), damping(b->angularDrag));
    // The threshold is energy per unit of mass, v² / 2, while Bullet wants a speed: 0.005 becomes
    // 0.1.
    float v = std::sqrt(2.0f * std::max(b->sleepThreshold, 0.0f));
    rb->setSleepingThresholds(v, v);
  }
}

// Works from grouping to building to settings, since each stage relies on the one before. With
// nothing dirty, only the settings check and the joints remain.
void PhysicsWorldImpl::Flush() {
  if (collidersDirty) {
    collidersDirty = false;
    for (auto [serial, c] : colliders) {
      if (!c) continue;
      Rigidbody* body = BodyFor(c);
      GameObject* owner = body ? body->gameObject() : c->gameObject();
      PhysicsPart* now = c->part_;
      // Still in the right part, so nothing is rebuilt for it.
      if (now && now->body == body && now->owner == owner && now->trigger == c->isTrigger) continue;
      if (now) {
        std::erase(now->colliders, c);
        now->dirty = true;
        partsDirty = true;
      }
      PhysicsPart* p = FindPart(owner, body, c->isTrigger);
      if (!p) p = MakePart(owner, body, c->isTrigger);
      // Serial order fixes the order of the compound's children, whichever way the colliders came
      // in.
      InsertBySerial(p->colliders, c);
      c->part_ = p;
      c->appliedTrigger_ = c->isTrigger;
      p->dirty = true;
      partsDirty = true;
    }
  }
  // Only marking happens here, so the list's order does not matter.
  for (Collider* c : changed) {
    c->queued_ = false;
    // A changed trigger flag means a different part, so the grouping has to run again; a changed
    // shape only rebuilds the part it is in.
    if (c->isTrigger != c->appliedTrigger_)
      collidersDirty = true;
    else if (c->shapeDirty_ && c->part_)
      c->part_->dirty = partsDirty = true;
  }
  changed.clear();
  // Goes round once more at most: the changed list is now empty, so the second pass cannot set the
  // flag again.
  if (collidersDirty) return Flush();
  if (partsDirty) {
    ClosePartHoles();
    for (size_t i = 0; i < parts.size(); ++i) {
      PhysicsPart* p = parts[i].get();
      if (!p) continue;
      // Parts that lost their last collider in the regrouping go here.
      if (p->colliders.empty() && !(p->body && !p->trigger)) {
        DropPart(p);
        continue;
      }
      if (p->dirty) RebuildPart(p);
    }
    ClosePartHoles();
  }
  partsDirty = false;
  for (Rigidbody* b : bodies) ApplyBodySettings(b, lastStep);
  // Joints come last, when the bodies have their final frame and mass.
  for (Joint* j : joints) j->Attach();
}

// ---- stepping ------------------------------------------------------------------------------

// Bodies are few and are checked each step; a static part is looked at only when its object said it
// moved or changed layer. Either way the parts are handled in creation order, as a walk over all of
// them would, since moving static proxies and adding parts back change Bullet's pairs in call order.
void PhysicsWorldImpl::SyncFromTransforms() {
  // Slots follow creation order, so sorting by them undoes the arbitrary order in which objects
  // reported their moves.
  auto bySlot = [](const PhysicsPart* a, const PhysicsPart* b) { return a->slot < b->slot; };
  std::vector<PhysicsPart*>& solid = syncScratch;
  std::vector<PhysicsPart*>& triggers = triggerScratch;
  solid.clear();
  triggers.clear();
  for (PhysicsPart* p : moved) {
    p->queued = false;
    (p->trigger ? triggers : solid).push_back(p);
  }
  moved.clear();
  for (Rigidbody* b : bodies) {
    PhysicsPart* p = b->part_;
    if (p && (p->owner->layer != p->layer || p->owner->transform()->poseVersion() != p->seenVersion))
      solid.push_back(p);
  }
  std::sort(solid.begin(), solid.end(), bySlot);
  for (PhysicsPart* p : solid) {
    // A part outside the world gets its pose when it is rebuilt or added.
    if (!p->inWorld) continue;
    if (p->owner->layer != p->layer) {
      p->layer = p->owner->layer;
      // Taken out and put back so that the filter judges its pairs by the new layer.
      RemovePartFromWorld(p);
      AddPartToWorld(p);
    }
    Vector3 pos;
    Quaternion rot;
    if (!p->TakeMove(p->owner->transform(), pos, rot)) continue;
    if (!p->body) {
      p->object->setWorldTransform(ToBt(pos, rot) * p->local);
      // Bullet does not refresh the bounds of static parts by itself, and with stale bounds the
      // part would still be met at its old place.
      world->updateSingleAabb(p->object.get());
      continue;
    }
    btRigidBody* rb = p->body->body_;
    btTransform pose = ToBt(pos, rot) * btTransform(btQuaternion::getIdentity(), ToBt(p->body->centerOfMass));
    rb->setWorldTransform(pose);
    // Kinematic bodies keep the last pose as interpolation pose, so Bullet derives their velocity.
    if (!p->body->isKinematic) rb->setInterpolationWorldTransform(pose);
    // A sleeping body would otherwise stay frozen at the new pose, even in mid-air.
    rb->activate(true);
  }
  // Runs after the solid parts have moved, so a body's trigger starts the step exactly where the
  // body does.
  for (Rigidbody* b : bodies)
    if (PhysicsPart* p = b->triggerPart_; p && p->inWorld)
      p->object->setWorldTransform(b->body_->getWorldTransform());
  std::sort(triggers.begin(), triggers.end(), bySlot);
  for (PhysicsPart* p : triggers) {
    if (!p->inWorld) continue;
    Vector3 pos;
    Quaternion rot;
    if (!p->TakeMove(p->owner->transform(), pos, rot)) continue;
    p->object->setWorldTransform(ToBt(pos, rot) * p->local);
    world->updateSingleAabb(p->object.get());
  }
}

// Copies simulated poses to the transforms. Kinematic bodies are skipped, as their transforms lead
// and Bullet follows.
void PhysicsWorldImpl::WriteBack() {
  for (Rigidbody* b : bodies) {
    btRigidBody* rb = b->body_;
    if (!rb || b->isKinematic || !b->part_ || !b->part_->inWorld) continue;
    // Bullet has no cap on spin.
    btVector3 w = rb->getAngularVelocity();
    float maxW = b->maxAngularVelocity;
    // Keeps the axis and shortens the vector: a spin of 14 under a limit of 7 is halved. A
    // negative limit turns the cap off.
    if (maxW >= 0 && w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
    // A sleeping body has not moved, so its transform is left alone.
    if (!rb->isActive()) continue;
    btTransform pose =
        rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(b->centerOfMass)).inverse();
    Transform* t = b->gameObject()->transform();
    t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    // Without this the next sync would take our own write for a move by game code, set the pose
    // again and wake the body.
    b->part_->See(t);
  }
}

void PhysicsWorldImpl::Step(float dt) {
  // Written this way round so that NaN is turned away as well as zero and negative lengths.
  if (!(dt > 0)) return;
  lastStep = dt;
  Flush();
  SyncFromTransforms();
  // Flush applied the bodies' settings.
  for (Rigidbody* b : bodies) {
    if (!b->body_) continue;
    // Recorded before joints, wheels and the solver have their turn, so the speed at which things
    // met is still known afterwards.
    b->preVelocity_ = FromBt(b->body_->getLinearVelocity());
    b->preAngularVelocity_ = FromBt(b->body_->getAngularVelocity());
  }
  for (Joint* j : joints) j->BeforeStep();
  WheelCollider::StepAll(*this, dt);
  SyncBulletOrder();
  // With zero substeps Bullet takes exactly one step of length dt and does no time keeping of its
  // own.
  world->stepSimulation(dt, 0, dt);
  ++steps;
  WriteBack();
  // Walks a copy, so the list may change while joints handle the result of the step.
  for (Joint* j : std::vector<Joint*>(joints)) j->AfterStep(dt);
  // Comes last, so the events go out when transforms already show the new poses.
  UpdateContacts();
}

// ---- contacts ------------------------------------------------------------------------------

void PhysicsWorldImpl::UpdateContacts() {
  // The events are gathered in full before the first one is sent.
  ContactEvents events;
  contacts.Update(dispatcher.get(), events);
  DispatchContacts(events, contacts);
}

bool PhysicsContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int partId0,
                         int index0, const btCollisionObjectWrapper* colObj1Wrap, int partId1, int index1) {
  auto smooth = [](const btCollisionObjectWrapper* w) {
    const btCollisionObject* o = w->getCollisionObject();
    // The whole object's shape is tested, so a mesh that is a child of a compound is left as it
    // is.
    if (!(o->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)) return false;
    int type = o->getCollisionShape()->getShapeType();
    return type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == TERRAIN_SHAPE_PROXYTYPE;
  };
  // The helper expects the mesh side first, with that side's part and triangle index, so the
  // arguments swap according to which object is the mesh.
  if (smooth(colObj1Wrap))
    btAdjustInternalEdgeContacts(cp, colObj1Wrap, colObj0Wrap, partId1, index1);
  else if (smooth(colObj0Wrap))
    btAdjustInternalEdgeContacts(cp, colObj0Wrap, colObj1Wrap, partId0, index0);
  return true;
}

}  // namespace engine
