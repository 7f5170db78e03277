#include "PhysicsFixture.h"

using namespace engine;

namespace {

struct Zone {
  GameObject* object;
  ContactLog* log;
};
Zone TriggerZone(Vector3 at, Vector3 size) {
  auto* o = GameObject::Create("Zone");
  o->transform()->SetPosition(at);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  return {o, o->AddComponent<ContactLog>()};
}
}  // namespace

// A ball moved through a trigger by its velocity: one enter, a stay every step inside, one leave, on
// both objects.
TEST_F(PhysicsTest, TriggerEnterStayLeaveOnBothSides) {
  Zone zone = TriggerZone({0, 0, 0}, {2, 2, 2});
  Rigidbody* ball = Ball({-3, 0, 0}, 0.25f);
  ball->useGravity = false;
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  Steps(1);
  ball->SetVelocity({5, 0, 0});  // 0.1 m per step
  int insideSteps = 0;
  for (int i = 0; i < 80; ++i) {
    Steps(1);
    if (std::fabs(ball->transform()->position().x) < 1.25f - 0.05f) ++insideSteps;
  }
  EXPECT_EQ(zone.log->enters, 1);
  EXPECT_EQ(zone.log->exits, 1);
  EXPECT_EQ(ballLog->enters, 1);
  EXPECT_EQ(ballLog->exits, 1);
  EXPECT_GE(zone.log->stays, insideSteps - 2);
  EXPECT_LE(zone.log->stays, insideSteps + 2);
  EXPECT_EQ(zone.log->stays, ballLog->stays);
  EXPECT_EQ(zone.log->lastOther, ball->GetComponent<SphereCollider>());
  EXPECT_EQ(ballLog->lastOther, zone.object->GetComponent<BoxCollider>());
}

TEST_F(PhysicsTest, CompoundBodyEntersOnce) {
  Zone zone = TriggerZone({0, 0, 0}, {6, 6, 6});
  auto* root = GameObject::Create("Car");
  root->transform()->SetPosition({0, 0, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  for (float x : {-1.0f, 0.0f, 1.0f}) {
    auto* c = GameObject::Create("Part");
    c->transform()->SetParent(root->transform(), false);
    c->transform()->SetLocalPosition({x, 0, 0});
    c->AddComponent<SphereCollider>()->radius = 0.4f;
  }
  Steps(5);
  EXPECT_EQ(zone.log->enters, 1);
  EXPECT_EQ(zone.log->stays, 4);
}

// Removing the body mid-contact produces its leave, however it goes.
TEST_F(PhysicsTest, LeaveOnRemovalDisableAndDeactivation) {
  enum How { DestroyObject, DisableCollider, Deactivate, DestroyRigidbodyAndCollider };
  for (How how : {DestroyObject, DisableCollider, Deactivate, DestroyRigidbodyAndCollider}) {
    Zone zone = TriggerZone({0, 0, 0}, {2, 2, 2});
    Rigidbody* ball = Ball({0, 0, 0}, 0.25f);
    ball->useGravity = false;
    Ref<GameObject> ballObject = ball->gameObject();
    Steps(3);
    ASSERT_EQ(zone.log->enters, 1) << how;
    switch (how) {
      case DestroyObject: Destroy(ball->gameObject()); break;
      case DisableCollider: ball->GetComponent<SphereCollider>()->SetEnabled(false); break;
      case Deactivate: ball->gameObject()->SetActive(false); break;
      case DestroyRigidbodyAndCollider:
        Destroy(ball->GetComponent<SphereCollider>());
        Destroy(ball);
        break;
    }
    Steps(3);
    EXPECT_EQ(zone.log->exits, 1) << how;
    EXPECT_EQ(zone.log->enters, 1) << how;
    Destroy(zone.object);
    Destroy(ballObject.get());
    Steps(1);
  }
}

// A trigger made around, or moved over, a body that sleeps still reports it, and every step.
TEST_F(PhysicsTest, TriggerSeesASleepingBody) {
  for (bool moved : {false, true}) {
    GameObject* ground = Ground();
    Rigidbody* box = Box({0, 0.5f, 0});
    Zone zone = TriggerZone(moved ? Vector3(20, 0, 0) : Vector3(50, 0, 0), {3, 3, 3});
    Steps(200);
    ASSERT_TRUE(box->IsSleeping()) << moved;
    if (moved) {
      zone.object->transform()->SetPosition({0, 0.5f, 0});
    } else {
      Destroy(zone.object);
      zone = TriggerZone({0, 0.5f, 0}, {3, 3, 3});
    }
    Steps(10);
    EXPECT_EQ(zone.log->enters, 1) << moved;
    EXPECT_GE(zone.log->stays, 8) << moved;
    EXPECT_TRUE(box->IsSleeping()) << moved;
    Destroy(zone.object);
    Destroy(box->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

// A body asleep on the ground gets collision stays from the step a receiver appears on its object or on
// its collider's child object, however it appears, and none once it is gone.
TEST_F(PhysicsTest, ReceiverAppearingOnASleepingBodyGetsItsStays) {
  enum How { Add, Enable, AddOnChild };
  for (How how : {Add, Enable, AddOnChild}) {
    GameObject* ground = Ground();
    auto* o = GameObject::Create("Body");
    o->transform()->SetPosition({0, 0.5f, 0});
    auto* rb = o->AddComponent<Rigidbody>();
    GameObject* shapeObject = o;
    if (how == AddOnChild) {
      shapeObject = GameObject::Create("Shape");
      shapeObject->transform()->SetParent(o->transform(), false);
    }
    shapeObject->AddComponent<BoxCollider>();
    ContactLog* log = nullptr;
    if (how == Enable) {
      log = o->AddComponent<ContactLog>();
      log->SetEnabled(false);
    }
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping()) << how;
    if (log) {
      ASSERT_EQ(log->collisionStays, 0) << how;
    }
    switch (how) {
      case Add: log = o->AddComponent<ContactLog>(); break;
      case Enable: log->SetEnabled(true); break;
      case AddOnChild: log = shapeObject->AddComponent<ContactLog>(); break;
    }
    Steps(10);
    EXPECT_TRUE(rb->IsSleeping()) << how;
    EXPECT_GE(log->collisionStays, 9) << how;
    EXPECT_EQ(log->collisionEnters, 0) << how;
    int stays = log->collisionStays;
    log->SetEnabled(false);
    Steps(5);
    EXPECT_EQ(log->collisionStays, stays) << how;
    Destroy(o);
    Destroy(ground);
    Steps(1);
  }
}

// A body asleep on the ground keeps its contact while it sleeps and leaves it once a kick lifts it off,
// whichever side listens.
TEST_F(PhysicsTest, SleepingBodyKickedOffLeavesItsContact) {
  for (bool onGround : {false, true}) {
    GameObject* ground = Ground();
    Rigidbody* box = Box({0, 0.5f, 0});
    ContactLog* log = (onGround ? ground : box->gameObject())->AddComponent<ContactLog>();
    Steps(200);
    ASSERT_TRUE(box->IsSleeping()) << onGround;
    int stays = log->collisionStays;
    Steps(5);
    EXPECT_EQ(log->collisionStays, stays + 5) << onGround;
    EXPECT_EQ(log->collisionExits, 0) << onGround;
    box->AddForce({0, 8, 0}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_EQ(log->collisionExits, 1) << onGround;
    EXPECT_GT(box->transform()->position().y, 1.5f) << onGround;
    Destroy(box->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

// Calls for pairs come in the order the objects were made, not the order of their addresses.
TEST_F(PhysicsTest, TriggerCallsFollowCreationOrder) {
  ContactLog::journal().clear();
  Zone zone = TriggerZone({0, 0, 0}, {10, 2, 2});
  zone.object->name = "Z";
  for (const char* name : {"C", "A", "B"}) {
    Rigidbody* b = Ball({0, 0, 0}, 0.25f);
    b->useGravity = false;
    b->gameObject()->name = name;
    b->gameObject()->AddComponent<ContactLog>();
  }
  Steps(2);
  std::vector<std::string> expected{"Z>C", "C>Z", "Z>A", "A>Z", "Z>B", "B>Z"};
  EXPECT_EQ(ContactLog::journal(), expected);
}

// One step's calls come in pair order whatever their kind: a pair that ends between one that stays and
// one that begins.
TEST_F(PhysicsTest, CallsOfOneStepFollowPairOrderAcrossKinds) {
  Zone zone = TriggerZone({0, 0, 0}, {10, 2, 2});
  zone.object->name = "Z";
  std::vector<Rigidbody*> balls;
  for (auto [name, x] : {std::pair{"A", -3.0f}, {"B", 0.0f}, {"C", 30.0f}}) {
    Rigidbody* b = Ball({x, 0, 0}, 0.25f);
    b->useGravity = false;
    b->gameObject()->name = name;
    b->gameObject()->AddComponent<ContactLog>();
    balls.push_back(b);
  }
  Steps(2);
  ContactLog::calls().clear();
  balls[1]->transform()->SetPosition({0, 0, 30});  // B leaves
  balls[2]->transform()->SetPosition({3, 0, 0});   // C arrives
  Steps(1);
  std::vector<std::string> expected{"Z=A", "A=Z", "Z-B", "B-Z", "Z+C", "C+Z"};
  EXPECT_EQ(ContactLog::calls(), expected);
}

// A call that takes away a body whose pair began in the same step: that pair ends at once, and its
// begin, still due, is not delivered (nor anything for it the step after).
TEST_F(PhysicsTest, PairEndedByAnEarlierCallGetsNoLaterCall) {
  Zone zone = TriggerZone({0, 0, 0}, {10, 2, 2});
  zone.object->name = "Z";
  std::vector<Rigidbody*> balls;
  for (auto [name, x] : {std::pair{"A", -3.0f}, {"B", 3.0f}}) {
    Rigidbody* b = Ball({x, 0, 0}, 0.25f);
    b->useGravity = false;
    b->gameObject()->name = name;
    balls.push_back(b);
  }
  balls[0]->gameObject()->AddComponent<ContactLog>()->onTriggerEnter = [&] {
    balls[1]->gameObject()->SetActive(false);
  };
  ContactLog::calls().clear();
  Steps(2);
  std::vector<std::string> expected{"Z+A", "A+Z", "Z-B", "Z=A", "A=Z"};
  EXPECT_EQ(ContactLog::calls(), expected);
}

TEST_F(PhysicsTest, CollisionEnterReportsRelativeSpeedToBoth) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  Rigidbody* ball = Ball({0, 0.5f + 1.25f, 0}, 0.5f);
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  Steps(1);
  ball->SetVelocity({0, -5, 0});
  float before = 0;
  for (int i = 0; i < 30 && !ballLog->collisionEnters; ++i) {
    before = -ball->velocity().y;
    Steps(1);
  }
  ASSERT_EQ(ballLog->collisionEnters, 1);
  EXPECT_EQ(groundLog->collisionEnters, 1);
  const Collision& c = ballLog->lastCollision;
  EXPECT_EQ(c.gameObject, ground);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.relativeVelocity.Magnitude(), before, 0.25f);
  EXPECT_LT(c.relativeVelocity.y, 0);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);  // towards the ball
  EXPECT_NEAR(groundLog->lastCollision.contacts[0].normal.y, -1, 1e-3f);
  EXPECT_EQ(groundLog->lastCollision.rigidbody, ball);
  Steps(5);
  EXPECT_EQ(ballLog->collisionEnters, 1);
  EXPECT_GT(ballLog->collisionStays, 0);
}
