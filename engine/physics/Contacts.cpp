#include "engine/physics/Contacts.h"

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

bool HasReceivers(GameObject* o, uint32_t bit) {
  if (!o) return false;
  // Most objects have no receiver at all: settle that before walking up the hierarchy.
  auto& components = o->components();
  auto receiver = [bit](auto& c) { return (c->type().callbacks & bit) != 0; };
  if (std::none_of(components.begin(), components.end(), receiver) || !o->activeInHierarchy()) return false;
  for (auto& c : components)
    if (receiver(c) && c->isActiveAndEnabled()) return true;
  return false;
}

template <typename Fn>
void ForReceivers(GameObject* o, uint32_t bit, Fn fn) {
  if (!o || !o->activeInHierarchy()) return;
  std::vector<Ref<Component>> list;
  for (auto& c : o->components())
    if (c->type().callbacks & bit) list.emplace_back(c.get());
  for (auto& r : list)
    if (Component* c = r.get())
      if (c->isActiveAndEnabled()) fn(c);
}

// Whether `o` has receivers of the kind `bit` names (2 trigger, 1 collision), remembered in `known`
// and `has` until the components generation moves on.
bool CachedReceivers(GameObject* o, int bit, uint64_t& generation, int& known, int& has) {
  uint64_t now = ComponentsGeneration();
  if (generation != now) {
    generation = now;
    known = 0;
  }
  if (!(known & bit)) {
    known |= bit;
    if (HasReceivers(o, bit == 2 ? kTrigger : kCollision))
      has |= bit;
    else
      has &= ~bit;
  }
  return (has & bit) != 0;
}

Vector3 PointVelocity(const PhysicsPart* p, Vector3 point) {
  if (!p || !p->body || !p->body->bulletBody()) return {};
  Rigidbody* b = p->body;
  btRigidBody* rb = b->bulletBody();
  if (b->isKinematic) return FromBt(rb->getVelocityInLocalPoint(ToBt(point) - rb->getCenterOfMassPosition()));
  return b->preVelocity() +
         Vector3::Cross(b->preAngularVelocity(), point - FromBt(rb->getCenterOfMassPosition()));
}

void FillObjects(Ref<GameObject> (&out)[2], Collider* c, PhysicsPart* p) {
  GameObject* first = c ? c->gameObject() : (p ? p->owner : nullptr);
  out[0] = first;
  if (p && p->owner != first) out[1] = p->owner;
}

Collision MakeCollision(Collider* other, PhysicsPart* otherPart) {
  Collision c;
  c.collider = other;
  c.rigidbody = otherPart ? otherPart->body : nullptr;
  c.gameObject = other ? other->gameObject() : (otherPart ? otherPart->owner : nullptr);
  c.transform = c.gameObject ? c.gameObject->transform() : nullptr;
  return c;
}

// An event of `phase` for a touching pair, addressed to the objects of both sides.
ContactEvent EventFor(ContactPhase phase, const Contacts::Pair& pr) {
  ContactEvent e;
  e.phase = phase;
  e.trigger = pr.trigger;
  e.a = pr.a;
  e.b = pr.b;
  e.colliderA = pr.colliderA;
  e.colliderB = pr.colliderB;
  FillObjects(e.objectsA, pr.colliderA.get(), pr.partA);
  FillObjects(e.objectsB, pr.colliderB.get(), pr.partB);
  return e;
}

// A collision's contact points as both sides see them, the step's impulse, and the relative velocity at
// the first point before the solver ran.
void AddContactPoints(ContactEvent& e, const Contacts::Pair& pr, btPersistentManifold* m) {
  bool aIsBody0 = PartOf(m->getBody0()) == pr.partA;
  Vector3 impulse;
  for (int k = 0; k < m->getNumContacts(); ++k) {
    const btManifoldPoint& cp = m->getContactPoint(k);
    if (cp.getDistance() > 0.005f) continue;
    Vector3 onB = FromBt(cp.m_normalWorldOnB);  // from body1 towards body0
    Vector3 normalA = aIsBody0 ? onB : -onB;
    ContactPoint ca;
    ca.point = FromBt(cp.getPositionWorldOnB());
    ca.normal = normalA;
    ca.separation = cp.getDistance();
    ca.thisCollider = pr.colliderA.get();
    ca.otherCollider = pr.colliderB.get();
    ContactPoint cb = ca;
    cb.normal = -normalA;
    cb.thisCollider = pr.colliderB.get();
    cb.otherCollider = pr.colliderA.get();
    e.forA.contacts.push_back(ca);
    e.forB.contacts.push_back(cb);
    impulse += normalA * cp.getAppliedImpulse();
  }
  e.forA.impulse = impulse;
  e.forB.impulse = -impulse;
  if (!e.forA.contacts.empty()) {
    Vector3 p = e.forA.contacts[0].point;
    Vector3 rel = PointVelocity(pr.partA, p) - PointVelocity(pr.partB, p);
    e.forA.relativeVelocity = rel;
    e.forB.relativeVelocity = -rel;
  }
}

// The event's call on every receiver of both sides: each side hears about the other.
void Deliver(ContactEvent& e) {
  auto send = [&e](Ref<GameObject>(&objects)[2], Collider* other, const Collision& col) {
    uint32_t bit = e.trigger ? kTrigger : kCollision;
    for (auto& ref : objects) {
      GameObject* o = ref.get();
      if (!o) continue;
      ForReceivers(o, bit, [&](Component* c) {
        if (e.trigger) {
          if (e.phase == ContactPhase::Begin) c->OnTriggerEnter(other);
          if (e.phase == ContactPhase::Stay) c->OnTriggerStay(other);
          if (e.phase == ContactPhase::End) c->OnTriggerExit(other);
        } else {
          if (e.phase == ContactPhase::Begin) c->OnCollisionEnter(col);
          if (e.phase == ContactPhase::Stay) c->OnCollisionStay(col);
          if (e.phase == ContactPhase::End) c->OnCollisionExit(col);
        }
      });
    }
  };
  send(e.objectsA, e.colliderB.get(), e.forA);
  send(e.objectsB, e.colliderA.get(), e.forB);
}

bool PairBefore(const ContactEvent& x, const ContactEvent& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }

}  // namespace

// ---- pairs ---------------------------------------------------------------------------------

void Contacts::Update(btCollisionDispatcher* dispatcher, ContactEvents& out) {
  OrderManifolds(dispatcher);
  CollectTouches();
  MergePairs(out);
}

// The manifolds in pair order (then manifold order, so of several manifolds of one pair the first
// counts), sorted again only when the dispatcher's list changes, which most steps it does not.
void Contacts::OrderManifolds(btCollisionDispatcher* dispatcher) {
  int n = dispatcher->getNumManifolds();
  bool same = manifoldsSeen_.size() == static_cast<size_t>(n);
  for (int i = 0; i < n && same; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const ManifoldSeen& seen = manifoldsSeen_[i];
    PhysicsPart* pa = PartOf(m->getBody0());
    PhysicsPart* pb = PartOf(m->getBody1());
    same = seen.manifold == m && seen.partA == pa && seen.partB == pb &&
           (!pa || seen.serialA == pa->serial) && (!pb || seen.serialB == pb->serial);
  }
  if (same) return;
  manifoldsSeen_.resize(n);
  manifoldOrder_.clear();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    PhysicsPart* pa = PartOf(m->getBody0());
    PhysicsPart* pb = PartOf(m->getBody1());
    manifoldsSeen_[i] = {m, pa, pb, pa ? pa->serial : 0, pb ? pb->serial : 0, false, false, {}};
    if (pa && pb) manifoldOrder_.push_back(i);
  }
  std::sort(manifoldOrder_.begin(), manifoldOrder_.end(), [this](int x, int y) {
    const ManifoldSeen& a = manifoldsSeen_[x];
    const ManifoldSeen& b = manifoldsSeen_[y];
    uint64_t a0 = std::min(a.serialA, a.serialB), a1 = std::max(a.serialA, a.serialB);
    uint64_t b0 = std::min(b.serialA, b.serialB), b1 = std::max(b.serialA, b.serialB);
    if (a0 != b0) return a0 < b0;
    if (a1 != b1) return a1 < b1;
    return x < y;
  });
}

// Touching pairs in pair order; a manifold of two sleeping objects keeps its last answer.
void Contacts::CollectTouches() {
  touches_.clear();
  for (int i : manifoldOrder_) {
    ManifoldSeen& seen = manifoldsSeen_[i];
    btPersistentManifold* m = seen.manifold;
    if (!seen.known || m->getBody0()->isActive() || m->getBody1()->isActive()) {
      seen.known = true;
      seen.touching = FirstTouch(seen, seen.touch);
    }
    if (!seen.touching) continue;
    const Touch& t = seen.touch;
    if (!touches_.empty() && touches_.back().a == t.a && touches_.back().b == t.b)
      continue;  // a later manifold of the same pair
    touches_.push_back(t);
  }
}

// The pairs of the last step against this step's touches, both in pair order: those only before end,
// those only now begin, the rest stay (taking this step's parts and colliders).
void Contacts::MergePairs(ContactEvents& out) {
  uint64_t generation = ComponentsGeneration();
  nextPairs_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < touches_.size()) {
    bool takeOld = j >= touches_.size() ||
                   (i < pairs_.size() && (pairs_[i].a != touches_[j].a ? pairs_[i].a < touches_[j].a
                                                                       : pairs_[i].b < touches_[j].b));
    bool takeNew =
        !takeOld && (i >= pairs_.size() || pairs_[i].a != touches_[j].a || pairs_[i].b != touches_[j].b);
    if (takeOld) {
      AddEvent(out, ContactPhase::End, pairs_[i], nullptr, generation);
      ++i;
      continue;
    }
    const Touch& t = touches_[j];
    if (takeNew) {
      nextPairs_.push_back(Pair{t.a, t.b, t.partA, t.partB, t.colliderA, t.colliderB, t.trigger, 0, false});
      AddEvent(out, ContactPhase::Begin, nextPairs_.back(), t.manifold, generation);
    } else {
      nextPairs_.push_back(std::move(pairs_[i]));
      Pair& now = nextPairs_.back();
      Retouch(now, t);
      AddEvent(out, ContactPhase::Stay, now, t.manifold, generation);
      ++i;
    }
    ++j;
  }
  pairs_.swap(nextPairs_);
  nextPairs_.clear();
}

// A pair that stays takes this step's parts and colliders; what changed has its receivers looked up
// again.
void Contacts::Retouch(Pair& now, const Touch& t) {
  if (now.partA != t.partA || now.partB != t.partB || now.trigger != t.trigger ||
      now.colliderA.get() != t.colliderA || now.colliderB.get() != t.colliderB)
    now.receiversGeneration = 0;
  now.partA = t.partA;
  now.partB = t.partB;
  now.trigger = t.trigger;
  if (now.colliderA.get() != t.colliderA) now.colliderA = t.colliderA;
  if (now.colliderB.get() != t.colliderB) now.colliderB = t.colliderB;
}

// The pair's event, if either side has receivers (looked up again when the components generation
// moves on).
void Contacts::AddEvent(ContactEvents& out, ContactPhase phase, Pair& pr, btPersistentManifold* m,
                        uint64_t generation) {
  if (pr.receiversGeneration != generation) {
    pr.receiversGeneration = generation;
    pr.receives = Receives(pr.partA, pr.colliderA.get(), pr.trigger) ||
                  Receives(pr.partB, pr.colliderB.get(), pr.trigger);
  }
  if (!pr.receives) return;
  ContactEvent e = EventFor(phase, pr);
  if (!pr.trigger) {
    e.forA = MakeCollision(pr.colliderB.get(), pr.partB);
    e.forB = MakeCollision(pr.colliderA.get(), pr.partA);
    if (m) AddContactPoints(e, pr, m);
  }
  std::vector<ContactEvent>& list =
      phase == ContactPhase::Begin ? out.begin : (phase == ContactPhase::Stay ? out.stay : out.end);
  list.push_back(std::move(e));
}

// Whether the part's owner, or the collider's own object, has receivers for the pair's kind.
bool Contacts::Receives(PhysicsPart* p, Collider* c, bool trigger) {
  int bit = trigger ? 2 : 1;
  if (CachedReceivers(p->owner, bit, p->receiversGeneration, p->receiversKnown, p->ownerReceives))
    return true;
  GameObject* o = c ? c->gameObject() : nullptr;
  return o && o != p->owner &&
         CachedReceivers(o, bit, c->receiversGeneration_, c->receiversKnown_, c->receives_);
}

// Whether the manifold's objects touch: its first point within reach (none for triggers, 5 mm for
// solids), and the colliders of that point, in pair order.
bool Contacts::FirstTouch(const ManifoldSeen& seen, Touch& t) {
  btPersistentManifold* m = seen.manifold;
  int count = m->getNumContacts();
  if (!count) return false;
  PhysicsPart* pa = seen.partA;
  PhysicsPart* pb = seen.partB;
  bool trigger = pa->trigger || pb->trigger;
  if (!trigger) {
    bool dynA = pa->body && !pa->body->isKinematic, dynB = pb->body && !pb->body->isKinematic;
    if (!dynA && !dynB) return false;
  }
  int touching = -1;
  float limit = trigger ? 0.0f : 0.005f;
  for (int k = 0; k < count && touching < 0; ++k)
    if (m->getContactPoint(k).getDistance() <= limit) touching = k;
  if (touching < 0) return false;
  const btManifoldPoint& cp = m->getContactPoint(touching);
  bool swap = pa->serial > pb->serial;
  Collider* c0 = pa->ColliderAt(cp.m_index0);
  Collider* c1 = pb->ColliderAt(cp.m_index1);
  t.partA = swap ? pb : pa;
  t.partB = swap ? pa : pb;
  t.a = t.partA->serial;
  t.b = t.partB->serial;
  t.colliderA = swap ? c1 : c0;
  t.colliderB = swap ? c0 : c1;
  t.trigger = trigger;
  t.manifold = m;
  return true;
}

void Contacts::EndPairsOf(PhysicsPart* p) {
  std::vector<ContactEvent> events;
  for (size_t i = 0; i < pairs_.size();) {
    Pair& pr = pairs_[i];
    if (pr.partA != p && pr.partB != p) {
      ++i;
      continue;
    }
    ContactEvent e = EventFor(ContactPhase::End, pr);
    e.forA = MakeCollision(pr.colliderB.get(), pr.partB);
    e.forB = MakeCollision(pr.colliderA.get(), pr.partA);
    events.push_back(std::move(e));
    pairs_.erase(pairs_.begin() + i);
  }
  if (closing_) return;
  for (auto& e : events) Deliver(e);
}

void Contacts::Close() {
  closing_ = true;  // nobody hears about pairs ending with the world
  pairs_.clear();
}

bool Contacts::Touching(uint64_t a, uint64_t b) const {
  Pair key{a, b, nullptr, nullptr, {}, {}, false, 0, false};
  return std::binary_search(pairs_.begin(), pairs_.end(), key);
}

// ---- dispatch ------------------------------------------------------------------------------

void DispatchContacts(ContactEvents& events, const Contacts& contacts) {
  std::vector<ContactEvent>* lists[] = {&events.begin, &events.stay, &events.end};
  size_t next[] = {0, 0, 0};
  for (;;) {
    // The earliest pair at the head of the lists: no pair is in two of them.
    int from = -1;
    for (int k = 0; k < 3; ++k)
      if (next[k] < lists[k]->size() &&
          (from < 0 || PairBefore((*lists[k])[next[k]], (*lists[from])[next[from]])))
        from = k;
    if (from < 0) return;
    ContactEvent& e = (*lists[from])[next[from]++];
    if (e.phase != ContactPhase::End && !contacts.Touching(e.a, e.b)) continue;  // ended by an earlier call
    Deliver(e);
  }
}

}  // namespace engine
