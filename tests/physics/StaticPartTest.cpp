#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Layers.h"

using namespace engine;

namespace {

GameObject* Wall(const char* name, float z) {
  GameObject* o = GameObject::Create(name);
  o->transform()->SetPosition({0, 0, z});
  o->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
  return o;
}

// The name of what a ray along +Z from the origin meets first, or "".
std::string Ahead() {
  RaycastHit hit;
  return Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit) ? hit.gameObject->name : "";
}

}  // namespace

// Solid scenery stays out of Bullet's object list, yet bodies land on it and rays meet it.
TEST_F(PhysicsTest, StaticCollidersActWithoutBeingListed) {
  Ground();
  Wall("Wall", 5);
  Rigidbody* ball = Ball({0, 2, 0});
  Steps(100);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
  EXPECT_EQ(Ahead(), "Wall");
  const btCollisionObjectArray& listed = physics.bulletWorld()->getCollisionObjectArray();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0], ball->bulletBody());
}

// A static collider follows what happens to its object by the next step, and not before it, however
// the change reaches it.
TEST_F(PhysicsTest, StaticColliderFollowsItsObjectAtTheNextStep) {
  struct Case {
    const char* what;
    void (*change)(GameObject* wall, GameObject* holder);
    const char* before;  // what the ray meets after the change, before a step
    const char* after;
  } cases[] = {
      {"moved behind the far wall",
       [](GameObject* w, GameObject*) {
         w->transform()->SetPosition({0, 0, 30});
       },
       "Near", "Far"},
      {"moved with its parent",
       [](GameObject*, GameObject* h) {
         h->transform()->SetPosition({0, 0, 30});
       },
       "Near", "Far"},
      {"moved twice after one read",
       [](GameObject* w, GameObject*) {
         w->transform()->SetPosition({0, 0, 40});
         (void)w->transform()->position();
         w->transform()->SetPosition({0, 0, 30});
       },
       "Near", "Far"},
      {"given a layer rays skip", [](GameObject* w, GameObject*) { w->layer = LayerMask::kIgnoreRaycast; },
       "Near", "Far"},
      {"destroyed", [](GameObject* w, GameObject*) { Destroy(w); }, "Near", "Far"},
  };
  for (const Case& c : cases) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* near = Wall("Near", 5);
    near->transform()->SetParent(holder->transform());
    GameObject* far = Wall("Far", 20);
    Steps(1);
    ASSERT_EQ(Ahead(), "Near") << c.what;
    c.change(near, holder);
    EXPECT_EQ(Ahead(), c.before) << c.what;
    Steps(1);
    EXPECT_EQ(Ahead(), c.after) << c.what;
    Destroy(holder);  // and `near` with it: one case has destroyed it already
    Destroy(far);
    Steps(1);
  }
}

// Bullet's object list keeps the order it would have if the scenery were listed too: it fills a gap
// with its last object, so leaving scenery moves a body forward, and islands and pairs follow that order.
TEST_F(PhysicsTest, ListedOrderIsTheOrderWithSceneryListed) {
  std::vector<GameObject*> made;
  auto add = [&](bool body, float x) {
    GameObject* o = body ? Box({x, 5, 0})->gameObject() : Wall("Scenery", 10 + x);
    made.push_back(o);
    Steps(1);
  };
  add(false, 0);  // S1
  add(true, 0);   // B1
  add(false, 3);  // S2
  add(true, 3);   // B2
  add(true, 6);   // B3
  auto bodyOf = [&](int i) -> const btCollisionObject* {
    return made[i]->GetComponent<Rigidbody>()->bulletBody();
  };
  auto listed = [&] {
    std::vector<const btCollisionObject*> out;
    const btCollisionObjectArray& a = physics.bulletWorld()->getCollisionObjectArray();
    for (int i = 0; i < a.size(); ++i) out.push_back(a[i]);
    return out;
  };
  ASSERT_EQ(listed(), (std::vector<const btCollisionObject*>{bodyOf(1), bodyOf(3), bodyOf(4)}));
  // With everything listed: S1 B1 S2 B2 B3; S1 leaves and B3 takes its place.
  Destroy(made[0]);
  Steps(2);  // destroyed at the end of the first frame, listed anew by the next step
  EXPECT_EQ(listed(), (std::vector<const btCollisionObject*>{bodyOf(4), bodyOf(1), bodyOf(3)}));
  // B3 B1 S2 B2; B1 leaves and B2 takes its place.
  Destroy(made[1]);
  Steps(2);
  EXPECT_EQ(listed(), (std::vector<const btCollisionObject*>{bodyOf(4), bodyOf(3)}));
  // B3 B2 S2 plus a new body B4; B3 leaves and B4 takes its place.
  add(true, 9);
  Destroy(made[4]);
  Steps(2);
  EXPECT_EQ(listed(), (std::vector<const btCollisionObject*>{bodyOf(5), bodyOf(3)}));
}

// An object with a solid and a trigger collider keeps both following it whichever of them goes first.
TEST_F(PhysicsTest, StaticPartsOfOneObjectFollowItWhicheverLeavesFirst) {
  // Rays meet triggers by default, so the ray finds whichever part is left.
  ASSERT_TRUE(Physics::queriesHitTriggers);
  for (bool solidFirst : {true, false}) {
    GameObject* o = GameObject::Create("Both");
    o->transform()->SetPosition({0, 0, 5});
    auto* solid = o->AddComponent<BoxCollider>();
    solid->size = {4, 4, 0.2f};
    auto* trigger = o->AddComponent<BoxCollider>();
    trigger->size = {4, 4, 0.2f};
    trigger->isTrigger = true;
    Steps(1);
    Destroy(solidFirst ? static_cast<Collider*>(solid) : trigger);
    Steps(1);
    o->transform()->SetPosition({0, 0, 9});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit)) << solidFirst;
    EXPECT_NEAR(hit.point.z, 8.9f, 1e-3f) << solidFirst;
    Destroy(o);
    Steps(1);
  }
}

// A move to the origin is a move: a body placed there before the physics world ever read its pose back
// goes there, whatever it joined the world at.
TEST_F(PhysicsTest, ABodyMovedToTheOriginBeforeItsFirstReadGoesThere) {
  for (int stepsFirst : {0, 1}) {
    Rigidbody* ball = Ball({3, 5, 0});
    ball->useGravity = false;
    Steps(stepsFirst);
    ball->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_LT(ball->transform()->position().Magnitude(), 0.01f) << stepsFirst;
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, &hit)) << "Bullet's pose follows, " << stepsFirst;
    Destroy(ball->gameObject());
    Steps(1);
  }
}
