#pragma once
// Shared by the physics sources only: which part pairs touch from step to step, and the trigger and
// collision calls that follow.
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

class btCollisionDispatcher;
class btPersistentManifold;

namespace engine {

struct PhysicsPart;

enum class ContactPhase { Begin, Stay, End };

// A call due to both sides of a pair (part serials a < b), addressed to their objects as they were when
// it was found. Collisions carry what each side sees of the other.
struct ContactEvent {
  ContactPhase phase;
  bool trigger;
  uint64_t a, b;
  Ref<Collider> colliderA, colliderB;
  Ref<GameObject> objectsA[2], objectsB[2];
  Collision forA, forB;
};

// One step's calls: the pairs that began, stayed and ended touching, each list in pair order. A pair is
// in one list at most.
struct ContactEvents {
  std::vector<ContactEvent> begin, stay, end;
};

// The touching pairs, kept from step to step against the dispatcher's manifolds.
class Contacts {
 public:
  struct Pair {
    uint64_t a, b;  // part serials, a < b
    PhysicsPart* partA;
    PhysicsPart* partB;
    Ref<Collider> colliderA, colliderB;
    bool trigger;
    // Whether either side has receivers, as of a components generation (0: not known).
    uint64_t receiversGeneration;
    bool receives;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
  };

  // This step's touching pairs, from the manifolds: the calls due for those that began, stayed and
  // ended, for pairs with receivers on either side.
  void Update(btCollisionDispatcher* dispatcher, ContactEvents& out);
  // Ends every pair of a part that goes away, with its calls at once unless the world is closing.
  void EndPairsOf(PhysicsPart* p);
  // The world is going: its pairs end without calls.
  void Close();
  bool Touching(uint64_t a, uint64_t b) const;

 private:
  // A touching pair in a flat, pointer-only form; references are taken only for new pairs and calls.
  struct Touch {
    uint64_t a, b;
    PhysicsPart* partA;
    PhysicsPart* partB;
    Collider* colliderA;
    Collider* colliderB;
    bool trigger;
    btPersistentManifold* manifold;
  };
  // A dispatcher manifold as last seen. With both objects asleep Bullet leaves a manifold alone, so
  // what it said last (`touch`, when `known`) still holds.
  struct ManifoldSeen {
    btPersistentManifold* manifold;
    PhysicsPart* partA;
    PhysicsPart* partB;
    uint64_t serialA, serialB;
    bool known = false, touching = false;
    Touch touch{};
  };

  void OrderManifolds(btCollisionDispatcher* dispatcher);
  void CollectTouches();
  void MergePairs(ContactEvents& out);
  static void Retouch(Pair& now, const Touch& t);
  void AddEvent(ContactEvents& out, ContactPhase phase, Pair& pr, btPersistentManifold* m,
                uint64_t generation);
  static bool FirstTouch(const ManifoldSeen& seen, Touch& t);
  static bool Receives(PhysicsPart* p, Collider* c, bool trigger);

  std::vector<Pair> pairs_;  // touching now, sorted
  // Scratch for the update, kept to spare allocations.
  std::vector<Touch> touches_;
  std::vector<Pair> nextPairs_;
  // The dispatcher's manifolds as last seen, and their indices in pair order.
  std::vector<ManifoldSeen> manifoldsSeen_;
  std::vector<int> manifoldOrder_;
  bool closing_ = false;
};

// Delivers one step's calls to the receivers on both sides, in pair order as the three lists merge;
// begins and stays of pairs that an earlier call ended are dropped.
void DispatchContacts(ContactEvents& events, const Contacts& contacts);

}  // namespace engine
