// The mission yard of the tests' content, loaded as a level from its scene file: each zone's flow runs
// end to end from the moment the truck drives in, through the in-level menu it ends on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Store.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FileScenes.h"
#include "game/flow/PauseResumeMenu.h"
#include "tests/missions/YardFixture.h"

using namespace engine;

namespace {

// Each zone of the yard has its own x, 30 m apart from 30 to 300, and a test picks its flow by
// that number alone.
class MissionYard : public YardLevel {
 protected:
  // Loads the yard afresh and drives the truck into the zone at `x`.
  void DriveInto(float x) {
    // Loading comes first because the truck and menu pointers belong to the scene just loaded;
    // those kept from an earlier call must not be used.
    LoadYard("MissionYard");
    truck = GameObject::FindWithTag("Player");
    menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(truck && menu);
    truck->transform()->SetPosition({x, 1, 0});
  }
  GameObject* truck = nullptr;
  PauseResumeMenu* menu = nullptr;
};

TEST_F(MissionYard, PassesTheSceneChecker) {
  for (const std::string& p : CheckScenes(Yard(), list)) ADD_FAILURE() << p;  // every yard of the list
}

TEST_F(MissionYard, EachTriggerEndsTheLevelOnTheMenuAfterItsWait) {
  // Each wait is bracketed by 0.2 s: for the lake nothing may be set at 4.8 s and the win must be
  // there at 5.2 s.
  const struct {
    const char* zone;
    float x, seconds;
    bool success;
  } cases[] = {
      {"fail", 30, 2, false}, {"lake", 60, 5, true}, {"finish", 90, 5, true}, {"lightning", 120, 8, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.zone);
    DriveInto(c.x);
    Run(c.seconds - 0.2);
    EXPECT_FALSE(menu->GameFinished || menu->GameFailed) << "too early";
    Run(0.4);
    EXPECT_EQ(menu->GameFinished, c.success);
    EXPECT_EQ(menu->GameFailed, !c.success);
    // The menu gets one more frame after the flag to show its panel.
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Shown(c.success ? "Finish" : "Fail"));
    EXPECT_FALSE(Shown(c.success ? "Fail" : "Finish"));
  }
  // The truck is the one from the last load, so "lightning" has to stay the last row.
  EXPECT_NE(truck->transform()->Find("Spark(Clone)"), nullptr) << "the lightning's fire rides on the truck";
}

TEST_F(MissionYard, TheCombatZonesShootBlastAndLaunch) {
  DriveInto(150);
  Run(1.5);
  bool holed = false;
  for (Transform* t : truck->transform()->children()) holed = holed || t->gameObject()->name == "Hole(Clone)";
  EXPECT_TRUE(holed) << "the turret's bullets did not hit the truck";

  DriveInto(180);
  // Three looks at one blast: the fireball at 1.05 s, the debris freed by 1.25 s, and moving by
  // 1.45 s.
  Run(1.05);
  EXPECT_TRUE(Shown("Fireball"));
  Run(0.2);
  Rigidbody* piece = GameObject::Find("Debris0")->GetComponent<Rigidbody>();
  EXPECT_FALSE(piece->isKinematic);
  Run(0.2);
  EXPECT_GT(piece->velocity().Magnitude(), 0.1f);

  DriveInto(210);
  Run(0.5);
  Transform* launcher = truck->transform()->Find("car_roof_mod6B_Launcher");
  ASSERT_NE(launcher, nullptr);
  // One child of the launcher's own plus the two missiles.
  EXPECT_EQ(launcher->childCount(), 1 + 2) << "the salvo's two missiles ride on the launcher";
}

TEST_F(MissionYard, TheFinalDeliveryPlacesHingesAndWinsOnceThePostIsOver) {
  DriveInto(240);
  Run(3.1);
  EXPECT_EQ(truck->transform()->position(), Vector3(240, 1, 30)) << "placed at FinalPos";
  EXPECT_EQ(GameObject::Find("Prop"), nullptr);
  Run(1.0);
  GameObject* post = GameObject::Find("Post");
  ASSERT_NE(post->GetComponent<HingeJoint>(), nullptr) << "the post is not hinged to the truck";
  post->transform()->SetRotation(Quaternion::Euler({-10, 0, 0}));  // over backwards: reads 350
  // The body is given the same rotation as the transform, so that physics and scene agree on the
  // fallen post.
  post->GetComponent<Rigidbody>()->MoveRotation(post->transform()->rotation());
  Run(2.2);
  // At 2.2 s the hinge is already gone but the level is not yet won; the win follows within the
  // next 0.2 s.
  EXPECT_FALSE(menu->GameFinished);
  EXPECT_EQ(post->GetComponent<HingeJoint>(), nullptr);
  Run(0.2);
  EXPECT_TRUE(menu->GameFinished);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(Shown("Finish"));
}

TEST_F(MissionYard, TheReleaseFreesTheJeepAndMovesTheTruckToItsMarker) {
  DriveInto(270);
  Run(0.1);
  EXPECT_EQ(GameObject::Find("JeepSink")->GetComponent<ConfigurableJoint>(), nullptr);
  EXPECT_EQ(GameObject::Find("CubeLiner"), nullptr);
  // The joint and the liner go within 0.1 s, while the truck's move is checked at 1.1 s.
  Run(1.0);
  EXPECT_EQ(truck->transform()->position(), Vector3(270, 2, 25));
  EXPECT_FALSE(menu->GameFinished || menu->GameFailed);
}

TEST_F(MissionYard, CargoKnockedOffByTheRockFailsTheLevel) {
  DriveInto(300);
  Run(0.1);
  GameObject* cargo = GameObject::Find("Cargo");
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(cargo->transform()->parent(), nullptr) << "the crates did not come off at the rock";
  // Brackets a wait of about 3 s from the entry: no failure at 2.9 s, failure by 3.1 s.
  Run(2.8);
  EXPECT_FALSE(menu->GameFailed);
  Run(0.2);
  EXPECT_TRUE(menu->GameFailed);
}

}  // namespace
