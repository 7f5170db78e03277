// The science yard of the tests' content, loaded as a level from its scene file: the truck, driven on its
// accelerator, tows the trailer into the drop, is put down beside the dropped trailer, drives on into the
// earthquake and wins the level on the menu. (The scene checker reads it with the rest of the build list.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/physics/Joints.h"
#include "engine/render/Camera.h"
#include "engine/scene/FileScenes.h"
#include "game/missions/Science.h"
#include "tests/missions/YardFixture.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {

class ScienceYard : public YardLevel {
 protected:
  void SetUp() override {
    Input::Reset();
    Time::SetFixedDeltaTime(0.02f);
    engine.AddSystem(&axes);
    YardLevel::SetUp();
  }
  void TearDown() override {
    YardLevel::TearDown();
    engine.RemoveSystem(&axes);
    Input::Reset();
  }
  // Holds the accelerator until `entered` says the truck is in, at most `limit` seconds.
  template <typename Zone>
  bool DriveInto(Zone* zone, double limit) {
    axes.vertical = 1;
    for (int i = 0; i < limit * 60 && !zone->entered(); ++i) engine.RunFrames(1);
    axes.vertical = 0;
    return zone->entered();
  }

  ScriptedAxes axes;
};

TEST_F(ScienceYard, TheTruckTowsTheTrailerIntoTheDropThenDrivesIntoTheQuakeAndWins) {
  LoadYard("ScienceYard");
  GameObject* truck = GameObject::FindWithTag("Player");
  Ref<GameObject> towed = GameObject::Find("Trailer");
  auto* menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
  auto* drop = GameObject::Find("TrailerDrop")->GetComponent<LevelScienceTrailerDrop>();
  auto* quake = GameObject::Find("EarthQuake")->GetComponent<LevelScienceEarthQuake>();
  ASSERT_TRUE(truck && towed && menu && drop && quake);
  auto* car = truck->GetComponent<TolvaCarControllerV2>();
  Run(1.0);  // settled on the ground

  // The drop: the trailer came along on its hitch.
  ASSERT_TRUE(DriveInto(drop, 20)) << "the truck never reached the drop";
  EXPECT_NEAR(truck->transform()->position().z - towed->transform()->position().z, 6.55f, 0.1f);
  EXPECT_GT(towed->transform()->position().z, 15) << "the trailer was not towed";
  Run(3.1);
  EXPECT_FALSE(towed) << "the towed trailer is gone";
  GameObject* dropped = GameObject::Find("DroppedTrailer");
  ASSERT_NE(dropped, nullptr) << "the dropped trailer is not on";
  EXPECT_NEAR((truck->transform()->position() - Vector3(8, 0.4f, 50)).Magnitude(), 0, 0.05f);
  Run(1.0);
  EXPECT_TRUE(car->mobileController && car->canControl) << "control is back";
  Run(1.0);
  EXPECT_GT(dropped->transform()->up().y, 0.99f) << "the dropped trailer stands level on its jack";

  // The quake, 25 m on.
  Vector3 rockAt = GameObject::Find("ShakeRock")->transform()->position();
  ASSERT_TRUE(DriveInto(quake, 20)) << "the truck never reached the quake";
  Vector3 held = truck->transform()->position();
  axes.vertical = 1;  // the player keeps the accelerator down: the truck stays where the quake took it
  Run(11.8);
  EXPECT_FALSE(menu->GameFinished);
  Vector3 now = truck->transform()->position();
  EXPECT_NEAR(now.x, held.x, 0.01f);
  EXPECT_NEAR(now.z, held.z, 0.01f);
  EXPECT_EQ(Camera::main()->farClipPlane, 250);
  EXPECT_LT(GameObject::Find("ShakeRock")->transform()->position().y, rockAt.y - 1) << "the rock fell";
  Run(0.4);
  EXPECT_TRUE(menu->GameFinished);
  engine.Frame(1.0 / 60);
  EXPECT_NE(GameObject::Find("Finish"), nullptr) << "the finish panel is up";
}

}  // namespace
