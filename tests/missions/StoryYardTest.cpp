// The rescue story line of the tests' content, loaded as a level from its scene file and played from the
// first trigger to the in-level menu it ends on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Store.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/FileScenes.h"
#include "engine/ui/Image.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/missions/Story.h"
#include "tests/missions/YardFixture.h"

using namespace engine;

namespace {

// Zones along +X, as the scene's generator lays them out.
constexpr float kOutbound = 30, kRock = 60, kHook = 90, kHandOver = 120, kReturn = 150, kFinish = 180;
// The win test runs this long again after winning; the loss test checks just short of it and then
// just past it.
constexpr float kBleedSeconds = 40;

class StoryYard : public YardLevel {
 protected:
  // A failed ASSERT returns only from the function it sits in, so HasFatalFailure is asked after
  // each base step; without it a failed load would go on to use objects that were never found.
  void SetUp() override {
    YardLevel::SetUp();
    if (HasFatalFailure()) return;
    LoadYard("StoryYard");
    if (HasFatalFailure()) return;
    truck = GameObject::FindWithTag("Player");
    menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
    dark = GameObject::Find("MenuDarkPanel")->GetComponent<Image>();
    ASSERT_TRUE(truck && menu && dark);
  }
  // Sets the position outright, so the truck skips whatever lies between two zones, and z returns
  // to 0 even after the hand-over has moved it to 40. The 0.1 s run lets the zone take effect and
  // counts towards the delays checked afterwards.
  void DriveTo(float x) {
    truck->transform()->SetPosition({x, 1, 0});
    Run(0.1);
  }
  TarikBleeds* Timer() {
    GameObject* display = GameObject::Find("BleedDisplay");
    return display ? display->GetComponent<TarikBleeds>() : nullptr;
  }
  // Has no null check, so the bar must be findable; the tests ask only after kOutbound.
  float BarWidth() { return GameObject::Find("BleedBar")->transform()->localScale().x; }

  GameObject* truck = nullptr;
  PauseResumeMenu* menu = nullptr;
  Image* dark = nullptr;
};

// Each problem becomes its own non-fatal failure, so one run lists them all.
TEST_F(StoryYard, PassesTheSceneChecker) {
  for (const std::string& p : ProblemsOf("StoryYard")) ADD_FAILURE() << p;
}

TEST_F(StoryYard, OutRockHookHandOverAndBackToTheWin) {
  Run(1);
  EXPECT_EQ(Timer(), nullptr) << "the bleed timer sleeps until the way out begins";

  DriveTo(kOutbound);
  ASSERT_NE(Timer(), nullptr);
  EXPECT_NEAR(BarWidth(), 1, 0.01f);

  Rigidbody* rock = GameObject::Find("DusecekKaya")->GetComponent<Rigidbody>();
  float rockHeight = rock->transform()->position().y;
  DriveTo(kRock);
  EXPECT_FALSE(rock->isKinematic);
  Run(5);
  EXPECT_TRUE(rock->isKinematic) << "held again 5 s later";
  EXPECT_LT(rock->transform()->position().y, rockHeight) << "after it fell";

  GameObject* jeep = GameObject::Find("JeepSink");
  ASSERT_EQ(GameObject::Find("myCrane"), nullptr);
  DriveTo(kHook);
  EXPECT_EQ(jeep->GetComponent<ConfigurableJoint>()->connectedBody.get(), truck->GetComponent<Rigidbody>());
  EXPECT_EQ(GameObject::Find("KillThisMist"), nullptr);
  GameObject* crane = GameObject::Find("myCrane");
  ASSERT_NE(crane, nullptr) << "the crane comes with the next step";
  auto* cable = GameObject::Find("HookZone")->GetComponent<LineRenderer>();
  ASSERT_EQ(cable->positionCount(), 2);
  EXPECT_EQ(cable->GetPosition(0), jeep->transform()->position());
  EXPECT_EQ(cable->GetPosition(1), crane->transform()->position());

  DriveTo(kHandOver);
  EXPECT_NE(GameObject::Find("HandOverSign"), nullptr);
  // With DriveTo's 0.1 s, the screen is fully dark 1.1 s after entry, with the swap already done,
  // and clear again at 2.6 s.
  Run(1);
  EXPECT_EQ(dark->color.a, 1);
  EXPECT_EQ(GameObject::Find("JeepSink"), nullptr);
  EXPECT_NE(GameObject::Find("Kasa"), nullptr) << "the cargo part rides on the truck";
  EXPECT_EQ(truck->GetComponent<Rigidbody>()->mass, 4500);
  EXPECT_EQ(truck->transform()->position(), Vector3(kHandOver, 1, 40));
  Run(1.5);
  EXPECT_EQ(dark->color.a, 0);

  GameObject* log = GameObject::Find("FloatingLog");
  EXPECT_EQ(log, nullptr) << "the way back is not on yet";
  DriveTo(kReturn);
  EXPECT_EQ(GameObject::Find("ReturnZone"), nullptr) << "the way out is off";
  // A Ref turns false once its object is destroyed, so it can still be tested after the removal,
  // where a raw pointer would dangle.
  Ref<GameObject> floating = GameObject::Find("FloatingLog");
  ASSERT_TRUE(floating);
  Run(3.2);
  EXPECT_FALSE(floating) << "the remover sent the floating log away";

  DriveTo(kFinish);
  // The two checks fall 4.9 s and 5.1 s after entry, on either side of a 5 s wait before the win.
  Run(4.8);
  EXPECT_FALSE(menu->GameFinished || menu->GameFailed);
  Run(0.2);
  EXPECT_TRUE(menu->GameFinished);
  Run(kBleedSeconds);
  EXPECT_FALSE(menu->GameFailed) << "a won level never bleeds out";
  EXPECT_NE(GameObject::Find("Finish"), nullptr);
  EXPECT_EQ(GameObject::Find("Fail"), nullptr);
}

TEST_F(StoryYard, TooSlowAndTheLevelBleedsOut) {
  DriveTo(kOutbound);
  // 0.1 + 39.7 = 39.8 s since the way out began, still in time; 0.4 s more makes 40.2 s, past the
  // limit.
  Run(kBleedSeconds - 0.3);
  EXPECT_FALSE(menu->GameFailed);
  EXPECT_GT(BarWidth(), 0);
  Run(0.4);
  EXPECT_TRUE(menu->GameFailed);
  EXPECT_FALSE(menu->GameFinished);
  Run(1.0 / 60);
  EXPECT_NE(GameObject::Find("Fail"), nullptr);
}

}  // namespace
