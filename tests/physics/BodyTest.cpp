/*
 * Drives bodies through the shared physics world and checks what game code can read back: pose,
 * velocity, sleep state, ray hits. The usual path is to build objects with the fixture's helpers,
 * run some steps, change something through the Rigidbody or the transform, step again and compare.
 * Cases that share one world destroy their objects and run a further step before the next case
 * begins. The determinism test stands apart and builds its own engine and world for each run.
 */
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace engine;

// The ground's top face is at y 0, so a unit box rests with its centre at 0.5. The fall of 2.5 m
// takes about 0.7 s of the 6 s simulated; the rest is time to settle and fall asleep.
TEST_F(PhysicsTest, BodySettlesSleepsAndWakesUnderInput) {
  Ground();
  Rigidbody* box = Box({0, 3, 0});
  Steps(300);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
  EXPECT_TRUE(box->IsSleeping());
  // The ground counts as asleep too, so the resting pair costs no collision test per step.
  btCollisionObjectArray& objects = physics.bulletWorld()->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) EXPECT_FALSE(objects[i]->isActive()) << i;
  Vector3 rest = box->transform()->position();
  Steps(10);
  EXPECT_EQ(box->transform()->position(), rest);  // asleep: nothing moves, nothing is written

  box->AddForce({0, 0, 200});
  // Checked before any step runs: the force itself must wake the body, not the step that follows.
  EXPECT_FALSE(box->IsSleeping());
  Steps(1);
  EXPECT_GT(box->transform()->position().z, rest.z);
}

TEST_F(PhysicsTest, TorqueWakesASleepingBody) {
  Ground();
  Rigidbody* box = Box({0, 0.5f, 0});
  Steps(200);
  ASSERT_TRUE(box->IsSleeping());
  box->AddTorque({0, 50, 0});
  Steps(1);
  EXPECT_GT(std::fabs(box->angularVelocity().y), 0.1f);
}

// A force given once acts for one step, at any step length; impulses act at once.
TEST_F(PhysicsTest, ForceModesActOnce) {
  // Force is divided by mass and scaled by the step: 10 / 2 * 0.02 = 0.1. Acceleration skips the
  // mass (0.2), Impulse skips the step length (5), and VelocityChange skips both (10).
  struct Case {
    ForceMode mode;
    float dt;
    float expected;  // velocity after the steps, for 10 units on a 2 kg body
  } cases[] = {
      {ForceMode::Force, 0.02f, 10.0f / 2 * 0.02f},    {ForceMode::Force, 0.01f, 10.0f / 2 * 0.01f},
      {ForceMode::Acceleration, 0.02f, 10.0f * 0.02f}, {ForceMode::Impulse, 0.02f, 10.0f / 2},
      {ForceMode::VelocityChange, 0.01f, 10.0f},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = Box({0, 10, 0}, 2);
    rb->useGravity = false;
    Steps(1, c.dt);
    rb->AddForce({10, 0, 0}, c.mode);
    // Five steps, not one: a force that kept acting would reach 0.5 where 0.1 is expected.
    Steps(5, c.dt);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode) << " at " << c.dt;
    Destroy(rb->gameObject());
    Steps(1, c.dt);
  }
}

TEST_F(PhysicsTest, ExplosionFallsOffLinearlyToZeroAtTheRadius) {
  // The fraction is 1 - distance / radius, measured to the ball's centre: at 1 of 4 it is 0.75. At
  // the radius and beyond it stays 0 and does not turn into a pull. A radius of 0 means no
  // falloff, so a ball 50 away gets the full push.
  struct Case {
    float distance, radius, fraction;
  } cases[] = {{0.0f + 1, 4, 0.75f}, {2, 4, 0.5f}, {4, 4, 0.0f}, {6, 4, 0.0f}, {50, 0, 1.0f}};
  for (const Case& c : cases) {
    Rigidbody* rb = Ball({c.distance, 0, 0});
    rb->useGravity = false;
    Steps(1);
    rb->AddExplosionForce(100, {0, 0, 0}, c.radius, 0, ForceMode::Impulse);
    // The ball's mass is 1, so the impulse of 100 reads directly as speed, and it is visible
    // without a step in between.
    EXPECT_NEAR(rb->velocity().x, 100 * c.fraction, 1e-3f) << c.distance << " of " << c.radius;
    EXPECT_NEAR(rb->velocity().y, 0, 1e-5f);
    Destroy(rb->gameObject());
    Steps(1);
  }
}

TEST_F(PhysicsTest, FreezingXAndZLeavesYAndRotationFree) {
  Rigidbody* rb = Box({1, 5, 2});
  rb->constraints = kFreezePositionX | kFreezePositionZ;
  Steps(1);
  rb->AddForce({500, 0, 500});
  // Pushing half a unit above the centre gives a torque about X. The frozen Z axis must swallow
  // the push but not the turn.
  rb->AddForceAtPosition({0, 0, 100}, rb->worldCenterOfMass() + Vector3(0, 0.5f, 0));
  Steps(20);
  Vector3 p = rb->transform()->position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 2);
  // Free fall over 20 steps is about 0.8 m from y 5, so 4.9 is passed easily unless Y is held too.
  EXPECT_LT(p.y, 4.9f);
  EXPECT_GT(Quaternion::Angle(rb->transform()->rotation(), Quaternion::identity()), 1.0f);
}

TEST_F(PhysicsTest, GravityDragAndSpinCap) {
  Rigidbody* floating = Box({0, 5, 0});
  floating->useGravity = false;
  Rigidbody* dragged = Box({5, 5, 0});
  dragged->useGravity = false;
  dragged->drag = 1;
  Rigidbody* spinning = Box({-5, 5, 0});
  spinning->useGravity = false;
  Steps(1);
  dragged->SetVelocity({1, 0, 0});
  spinning->SetAngularVelocity({0, 50, 0});
  Steps(1);
  EXPECT_FLOAT_EQ(floating->transform()->position().y, 5);
  // Drag divides the speed by 1 + drag * dt, giving 0.98039. Multiplying by 1 - drag * dt would
  // give 0.98, which the tolerance tells apart.
  EXPECT_NEAR(dragged->velocity().x, 1 / (1 + 0.02f), 1e-5f);
  // The 50 asked for is cut to the cap of 7 within one step.
  EXPECT_NEAR(spinning->angularVelocity().Magnitude(), 7, 1e-4f);
  floating->useGravity = true;
  Steps(10);
  // Ten steps are 0.2 s of fall, about -1.96. Gravity turned on later must count from then, not
  // from the body's creation.
  EXPECT_NEAR(floating->velocity().y, -9.81f * 0.2f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndKeepsPoseOnToggle) {
  Rigidbody* rb = Box({0, 5, 0});
  rb->isKinematic = true;
  Steps(10);
  EXPECT_FLOAT_EQ(rb->transform()->position().y, 5);  // no gravity on kinematic bodies
  rb->transform()->SetPosition({3, 5, 0});
  Steps(1);
  EXPECT_FLOAT_EQ(rb->position().x, 3);
  // A kinematic pusher moves a dynamic body out of its way.
  Rigidbody* ball = Ball({4.2f, 5, 0});
  ball->useGravity = false;
  // The box's right face starts at 3.5 and the ball's left side at 3.7, so they touch once the box
  // reaches 3.2, at i = 4. The last position, 3.95, puts the face at 4.45, well past where the
  // ball's near side began.
  for (int i = 0; i < 20; ++i) {
    rb->transform()->SetPosition({3 + 0.05f * i, 5, 0});
    Steps(1);
  }
  EXPECT_GT(ball->transform()->position().x, 4.3f);
  Vector3 pose = rb->transform()->position();
  rb->isKinematic = false;
  Steps(1);
  EXPECT_NEAR(rb->transform()->position().x, pose.x, 1e-4f);
  EXPECT_LT(rb->velocity().y, 0);  // falls from where it was
}

TEST_F(PhysicsTest, CollidersOnChildrenFormOneBody) {
  Ground();
  auto* root = GameObject::Create("Truck");
  root->transform()->SetPosition({0, 2, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->mass = 10;
  // The root has no collider of its own; the two spheres give the body its shape. They sit at the
  // root's height, so the root rests at their radius, 0.5.
  for (float x : {-2.0f, 2.0f}) {
    auto* part = GameObject::Create("Axle");
    part->transform()->SetParent(root->transform(), false);
    part->transform()->SetLocalPosition({x, 0, 0});
    part->AddComponent<SphereCollider>()->radius = 0.5f;
  }
  Steps(150);
  // Resting on both spheres: level, and the children moved with it.
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(Quaternion::Angle(root->transform()->rotation(), Quaternion::identity()), 0, 0.5f);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->GetComponent<SphereCollider>()->attachedRigidbody(),
            rb);
}

TEST_F(PhysicsTest, MovedByGameCodeTeleports) {
  Rigidbody* rb = Box({0, 5, 0});
  Steps(5);
  rb->transform()->SetPosition({10, 20, 30});
  Steps(1);
  EXPECT_NEAR(rb->transform()->position().x, 10, 1e-4f);
  // The wider tolerance on y leaves room for gravity: after six steps the body falls at about 1.2
  // m/s, or 0.024 m in a step.
  EXPECT_NEAR(rb->transform()->position().y, 20, 0.05f);
}

// A sleeping body or a static collider moved by game code, itself or through a parent, is found by
// queries where it now is.
TEST_F(PhysicsTest, TeleportedSleepingBodyIsFoundWhereItIs) {
  // Without a body the collider is static; viaParent moves only the holder and leaves the object's
  // own local position alone.
  struct Case {
    const char* name;
    bool body, viaParent;
  } cases[] = {{"body", true, false}, {"body via parent", true, true}, {"static via parent", false, true}};
  for (const Case& c : cases) {
    GameObject* ground = Ground();
    GameObject* holder = GameObject::Create("Holder");
    GameObject* o = GameObject::Create("Thing");
    o->transform()->SetParent(holder->transform());
    o->transform()->SetPosition({0, 0.5f, 0});
    auto* box = o->AddComponent<BoxCollider>();
    Rigidbody* rb = c.body ? o->AddComponent<Rigidbody>() : nullptr;
    Steps(200);
    if (rb) {
      ASSERT_TRUE(rb->IsSleeping()) << c.name;
    }
    // The holder starts at the origin, so moving it to x carries the box to {x, 0.5, 0}, the same
    // place as the direct move. The second target is reached from an already moved pose.
    for (float x : {30.0f, -20.0f}) {
      if (c.viaParent)
        holder->transform()->SetPosition({x, 0, 0});
      else
        o->transform()->SetPosition({x, 0.5f, 0});
      Steps(1);
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({x, 10, 0}, Vector3::down(), &hit)) << c.name << " " << x;
      EXPECT_EQ(hit.collider, box) << c.name << " " << x;
      // The ray at the old place may still hit the ground, so only a hit on the box counts as a
      // stale pose.
      EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down(), &hit) && hit.collider == box) << c.name;
    }
    Destroy(holder);
    Destroy(ground);
    Steps(1);
  }
}

// Two fresh worlds fed the same inputs end in the same state.
TEST(PhysicsDeterminism, FreshWorldsGiveIdenticalHashes) {
  // Engine and world are locals of the lambda, so the first pair is gone before the second is
  // made. This is a plain TEST because the fixture would already hold an engine of its own.
  auto run = [] {
    Engine engine;
    PhysicsWorld physics;
    // The fixed step is static state that an earlier test may have left at another length.
    Time::SetFixedDeltaTime(0.02f);
    auto* g = GameObject::Create("Ground");
    g->transform()->SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->size = {50, 1, 50};
    for (int i = 0; i < 12; ++i) {
      auto* o = GameObject::Create("B");
      // Offsets and tilts differ from box to box, so the stack topples and the result depends on
      // many contacts.
      o->transform()->SetPosition({0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
      o->transform()->SetEulerAngles({5.0f * i, 10.0f * i, 0});
      o->AddComponent<BoxCollider>();
      o->AddComponent<Rigidbody>();
    }
    engine.RunFrames(200, 0.02);
    return physics.StateHash();
  };
  // The hashes are compared with each other and not with a stored value, so retuning the physics
  // does not break this test.
  uint64_t a = run();
  EXPECT_EQ(a, run());
}
