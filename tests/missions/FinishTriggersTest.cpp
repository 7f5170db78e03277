/*
 * Moves the tagged vehicle into the volumes that end a level and checks when the shared flags
 * report a fail or a win, who loses control and what a second entry does. Each test sets up a zone
 * and then alternates moves with stretches of game time. Enter() and Leave() each run 0.1 s of
 * their own, which counts towards the delays, so the checks sit just before and just after the
 * moment a signal is due.
 */
#include "engine/core/Log.h"
#include "engine/physics/Joints.h"
#include "game/missions/FinishTriggers.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

using FinishTriggers = MissionWorld;

TEST_F(FinishTriggers, FailerFailsTwoSecondsAfterTheFirstEntryOnly) {
  Zone<LevelFailer>("FailZone");
  Enter();  // 0.1 s in
  Leave();
  Enter();  // a second entry 0.2 s after the first
  Run(1.6);
  EXPECT_FALSE(flags->GameFailed) << "1.9 s after the first entry";
  Run(0.2);
  EXPECT_TRUE(flags->GameFailed);
  EXPECT_FALSE(flags->pause || flags->GameFinished);
  // With the flag cleared, a signal still pending from the entry at 0.2 s, or a new one from the
  // entry below, would set it again within the 5 s.
  ClearFlags();
  Leave();
  Enter();
  Run(5);
  EXPECT_FALSE(flags->GameFailed) << "the second entry gave a second signal";
}

TEST_F(FinishTriggers, OnlyACollidersOwnPlayerTagCounts) {
  // A part of the vehicle with another tag reaches into the zones while the tagged root stays out.
  GameObject* mirror = GameObject::Create("Mirror");
  mirror->transform()->SetParent(car->transform(), false);
  // With the root at z = 15 the mirror reaches z = 5, while the crate lies in the finish on a body
  // of its own. Neither carries the tag.
  mirror->transform()->SetLocalPosition({0, 0, -10});
  mirror->AddComponent<BoxCollider>();
  GameObject* crate = GameObject::Create("Crate");
  crate->AddComponent<Rigidbody>()->useGravity = false;
  crate->AddComponent<BoxCollider>();
  Zone<LevelFailer>("Fail");
  Zone<Level1_2Fin>("Finish", {35, 0, 5});
  Put(car, {5, 0, 15});
  Put(crate, {35, 0, 5});
  // Longer than both delays, the 2 s of the fail and the 5 s of the finish, so a wrongly counted
  // entry would show.
  Run(6);
  EXPECT_FALSE(flags->GameFailed || flags->GameFinished);
  EXPECT_TRUE(control->canControl);
  Put(car, {5, 0, 40});
  Run(0.2);
  Put(car, kZone);  // now the tagged root itself enters (the mirror stays out)
  Run(2.2);
  EXPECT_TRUE(flags->GameFailed) << "the tagged root itself still counts";
}

TEST_F(FinishTriggers, LakeFinishWinsFiveSecondsAfterEachEntry) {
  GameObject* tree = GameObject::Create("LakeTree");
  tree->AddComponent<Rigidbody>()->useGravity = false;
  auto* joint = tree->AddComponent<ConfigurableJoint>();
  auto* hook = GameObject::Create("TruckHookMsg")->AddComponent<MessageLog>();
  auto* lake = Zone<Level1LakeGame>("Lake");
  lake->myAgac = joint;
  Enter();
  EXPECT_EQ(joint->breakForce, 10);
  EXPECT_EQ(hook->startSearch, 1);
  EXPECT_FALSE(control->canControl);
  Leave();
  Run(2.7);
  Enter();  // 3 s after the first entry
  EXPECT_EQ(hook->startSearch, 2) << "a second entry toggles the winch again";
  // Now 4.8 s after the first entry; the next check is at 5.1 s.
  Run(1.8);
  EXPECT_FALSE(flags->GameFinished);
  Run(0.3);
  EXPECT_TRUE(flags->GameFinished && flags->pause);
  // The second entry keeps a delay of its own: it came about 3 s in, so its win is due near 8 s,
  // between the checks at 7.9 s and 8.2 s.
  ClearFlags();
  Run(2.8);
  EXPECT_FALSE(flags->GameFinished);
  Run(0.3);
  EXPECT_TRUE(flags->GameFinished) << "the second entry's own success";
}

TEST_F(FinishTriggers, FinishZoneStopsTheVehicleAtEntryOnly) {
  Zone<Level1_2Fin>("Finish");
  Put(car, {5, 0, 13});
  body->SetVelocity({0, 0, -12});  // coasting into the zone
  Run(0.5);
  EXPECT_FALSE(control->canControl);
  EXPECT_LT(body->velocity().Magnitude(), 1e-3f);
  body->SetVelocity({3, 0, 0});  // physics may still move it afterwards
  Run(0.1);
  EXPECT_GT(body->velocity().Magnitude(), 2.9f);
  // Makes 5.0 s since the coasting began. The delay counts from the entry, which comes a little
  // later, so the win is not due yet.
  Run(4.4);
  EXPECT_FALSE(flags->GameFinished);
  Run(0.5);
  EXPECT_TRUE(flags->GameFinished);
}

TEST_F(FinishTriggers, LightningFireRidesOnTheEnteringColliderAndWinsAfterEightSeconds) {
  // The collider that enters is a tagged part with its own controller, away from the root's origin.
  GameObject* trailer = GameObject::Create("Trailer");
  trailer->tag = "Player";
  trailer->transform()->SetParent(car->transform(), false);
  trailer->transform()->SetLocalPosition({0, 0, -6});
  trailer->AddComponent<BoxCollider>();
  auto* trailerControl = trailer->AddComponent<TestCar>();
  auto* strike = Zone<ElectirctyDisas>("Lightning", {5, 0, -1});
  // Both use the same prefab, so the clones share a name and are told apart by parent: the
  // lightning has none, the fire hangs on the trailer.
  strike->Lightn = {"Spark", TestContent()};
  strike->Fire = {"Spark", TestContent()};
  Put(car, kZone);
  Run(0.1);
  GameObject* lightning = GameObject::Find("Spark(Clone)");
  ASSERT_NE(lightning, nullptr);
  EXPECT_EQ(lightning->transform()->parent(), nullptr);
  Transform* fire = trailer->transform()->childCount() ? trailer->transform()->GetChild(0) : nullptr;
  ASSERT_NE(fire, nullptr) << "the fire is not on the entering collider";
  EXPECT_LT(Vector3::Distance(fire->position(), trailer->transform()->position()), 1e-3f);
  EXPECT_FALSE(trailerControl->canControl);
  EXPECT_TRUE(control->canControl) << "the root's controller is not the one held";
  Put(car, {5, 0, 40});
  Run(0.1);
  EXPECT_LT(Vector3::Distance(fire->position(), trailer->transform()->position()), 1e-3f) << "left behind";
  Put(car, kZone);  // once only
  // 7.8 s after the first entry, then 8.1 s: coming back into the zone neither restarts the delay
  // nor adds a second fire.
  Run(7.6);
  EXPECT_FALSE(flags->GameFinished);
  Run(0.3);
  EXPECT_TRUE(flags->GameFinished);
  EXPECT_EQ(trailer->transform()->childCount(), 1);
}

}  // namespace
