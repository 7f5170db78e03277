#pragma once
// Shared by the physics sources only: Bullet types and the world's bookkeeping.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Tyre.h"

namespace engine {

class Joint;
class WheelCollider;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

struct PhysicsWorldImpl;

// One Bullet collision object: the solid colliders of a body (a btRigidBody), the triggers of a body,
// or the solid or trigger colliders of one static object. A static part is told by its object when the
// object moves or changes layer: the object's first static part is its watcher and passes the word on
// to the other.
struct PhysicsPart final : ObjectWatcher {
  uint64_t serial = 0;  // the owner's creation order, for a deterministic order of calls
  GameObject* owner = nullptr;
  Rigidbody* body = nullptr;  // null: static
  bool trigger = false;
  std::vector<Collider*> colliders;  // by serial
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  bool inWorld = false;
  // Solid static parts stay out of Bullet's object list (only their broadphase proxy is in the world),
  // so Bullet's per-object loops of each step do not walk the scenery.
  bool batched = false;
  bool queued = false;  // waits in the world's list of moved parts
  size_t slot = 0;      // in the world's parts
  int orderIndex = -1;  // in the world's list of added objects
  PhysicsWorldImpl* world = nullptr;
  PhysicsPart* sibling = nullptr;  // the owner's other static part
  bool dirty = true;
  bool hasEdgeInfo = false;
  int layer = 0;
  // Static parts with one collider use its shape directly, placed by this offset from the owner.
  btTransform local = btTransform::getIdentity();
  // The owner's pose as last read back, to notice moves by game code, and its transform's pose version
  // then (none yet: wider than any version).
  Vector3 seenPosition;
  Quaternion seenRotation;
  uint64_t seenVersion = ~0ull;
  // Whether the owner has trigger (2) or collision (1) receivers, as of a components generation.
  uint64_t receiversGeneration = 0;
  int receiversKnown = 0, ownerReceives = 0;

  void See(Transform* t) {
    seenPosition = t->position();
    seenRotation = t->rotation();
    seenVersion = t->poseVersion();
  }
  // Whether the owner moved since last seen; if so, takes its pose into `pos` and `rot` and sees it.
  bool TakeMove(Transform* t, Vector3& pos, Quaternion& rot) {
    if (t->poseVersion() == seenVersion) return false;
    pos = t->position();
    rot = t->rotation();
    seenVersion = t->poseVersion();
    if (pos == seenPosition && rot == seenRotation) return false;
    seenPosition = pos;
    seenRotation = rot;
    return true;
  }

  bool isStatic() const { return body == nullptr; }
  void PoseChanged() override;
  void LayerChanged() override;
  // The collider a contact's child index names.
  Collider* ColliderAt(int index) const {
    if (colliders.empty()) return nullptr;
    if (compound && index >= 0 && index < static_cast<int>(colliders.size())) return colliders[index];
    return colliders.front();
  }
};

inline PhysicsPart* PartOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsPart*>(o->getUserPointer()) : nullptr;
}

// Scratch for the wheels' step, kept between steps so a step allocates nothing. Each world has its own.
struct WheelScratch {
  // One wheel of the vehicle being stepped.
  struct Wheel {
    WheelCollider* w;
    bool grounded = false;
    Vector3 top, point, normal, fwd, side;
    btVector3 rContact, rPush;  // from the centre of mass to the contact and to where forces act
    btVector3 rTop;             // from the centre of mass to the mount
    Rigidbody* ground = nullptr;
    float forceSum = 0;
    float load = 0;  // the spring's force in this substep, N
    float stop = 0;  // the bump stop's impulse in this substep, N·s
    float fall = 0;  // how far the mount falls in the step, m
    float mFwd = 0, mSide = 0, mNormal = 0;
    float sprung = 0;
    float inertia = 0;
    // The wheel's spin and compression through the substeps, and its last slips, handed back after.
    // `reach` is the compression the ground asks for, past the travel where the wheel is inside it.
    float spin = 0, compression = 0, reach = 0;
    float forwardSlip = 0, sidewaysSlip = 0;
    WheelFrictionCurve forward, sideways;  // the wheel's curves on the ground it stands on
    TyreInput tyre;  // what holds for the whole step; each substep adds speeds, load and spin to a copy
  };
  std::vector<std::pair<Rigidbody*, int>> owners;  // per registered wheel: its body, or null
  std::vector<Wheel> states;
  std::vector<const btCollisionObject*> candidates;
  std::vector<float> x, z, split;
};

struct PhysicsWorldImpl {
  PhysicsWorld* owner = nullptr;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;
  Vector3 gravity{0, -9.81f, 0};
  std::array<uint32_t, 32> layerMask;  // bit b of entry a: layers a and b touch
  uint64_t nextSerial = 1;
  int steps = 0;
  float lastStep = 0.02f;

  // Registered, by serial; a removed one leaves its serial with no collider until the next insertion.
  struct ListedCollider {
    uint64_t serial;
    Collider* collider;
  };
  std::vector<ListedCollider> colliders;
  bool colliderHoles = false;
  std::vector<Rigidbody*> bodies;                   // registered, by serial
  std::vector<std::unique_ptr<PhysicsPart>> parts;  // in creation order; a dropped one leaves a hole
  bool partHoles = false;
  PhysicsPart* WatchingPart(GameObject* o) const;
  // Static parts whose object moved or changed layer since the last step, each once.
  std::vector<PhysicsPart*> moved;
  std::vector<PhysicsPart*> syncScratch, triggerScratch;
  // Every part in the world, in the order Bullet's object list would hold them all: added at the end,
  // removed by moving the last into the gap. Bullet's list holds the parts that are not batched, in this
  // order, so its islands and pairs come out as they would with the scenery listed.
  std::vector<PhysicsPart*> addedOrder;
  bool bulletOrderStale = false;
  std::vector<Joint*> joints;
  std::vector<WheelCollider*> wheels;
  WheelScratch wheelScratch;
  bool collidersDirty = false;
  // Colliders whose shape or trigger flag may have changed since the last flush, each once.
  std::vector<Collider*> changed;
  bool partsDirty = false;  // some part is dirty (an emptied part always is)
  Contacts contacts;        // the touching pairs, and the calls as they begin, stay and end

  explicit PhysicsWorldImpl(PhysicsWorld* w);
  ~PhysicsWorldImpl();

  bool LayersTouch(int a, int b) const { return (layerMask[a & 31] >> (b & 31)) & 1u; }

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void MarkChanged(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void AddWheel(WheelCollider* w);
  void RemoveWheel(WheelCollider* w);

  void Flush();
  void Step(float dt);
  PhysicsPart* FindPart(GameObject* owner, Rigidbody* body, bool trigger);
  PhysicsPart* MakePart(GameObject* owner, Rigidbody* body, bool trigger);
  void RebuildPart(PhysicsPart* p);
  void RemovePartFromWorld(PhysicsPart* p);
  void AddPartToWorld(PhysicsPart* p);
  void DropPart(PhysicsPart* p);
  void ClosePartHoles();
  void QueueMoved(PhysicsPart* p);
  void SyncBulletOrder();
  void ApplyBodySettings(Rigidbody* b, float dt);
  void SyncFromTransforms();
  void WriteBack();
  void UpdateContacts();
  Rigidbody* BodyFor(Collider* c) const;
};

// Contact-added hook: smooths contacts on internal triangle edges of meshes and terrain.
bool PhysicsContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* colObj0Wrap, int partId0,
                         int index0, const btCollisionObjectWrapper* colObj1Wrap, int partId1, int index1);

}  // namespace engine
