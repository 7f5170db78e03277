// The sandbox's career state 0 as shipped, played: the truck is shot at by the turret beside the straight
// and drives on to the finish gate, which keeps the best time and wins the level; the finish panel's
// Next Level then leaves for the next state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FileScenes.h"
#include "game/combat/Turret.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/missions/ChallangeFinisher.h"
#include "game/missions/Makara.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

// The sandbox as the career list leaves it (its first state), driven by a script of tests/missions/drives.
class SandboxRun : public ShippedLevels {
 protected:
  void Play(const char* drive) {
    std::string error;
    auto script = ScriptSource::Load((SourceDir() / "tests/missions/drives" / drive).string(), &error);
    EXPECT_NE(script, nullptr) << error;
    input = std::make_unique<InputSystem>(engine, std::move(script));
    keys::LoadLevel.Set(3);
    keys::LevelState.Set(0);
    keys::GameMode.Set(0);
    SceneManager::LoadScene("Forest");
    input->Frame(1.0 / 60);
    input->Frame(1.0 / 60);
  }
};

TEST_F(SandboxRun, TheTimedRunPastTheTurretEndsOnTheFinishPanelWithItsBestTimeAndProgress) {
  Play("timed_run.txt");
  ASSERT_EQ(engine.activeSceneName(), "Forest");
  GameObject* head = GameObject::Find("TurretHead");
  GameObject* gate = GameObject::Find("ChallengeFinish");
  ASSERT_TRUE(head && gate) << "state 0 is not running";
  auto* turret = head->GetComponent<Turret>();
  auto* finish = gate->GetComponent<ChallangeFinisher>();
  auto* menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
  ASSERT_TRUE(turret && finish && menu);
  EXPECT_EQ(GameObject::Find("FireButtons"), nullptr) << "no weapon, no fire button";
  bool aimed = false, fired = false, hit = false;
  for (int i = 0; i < 40 * 60 && !menu->GameFinished; ++i) {
    input->Frame(1.0 / 60);
    aimed = aimed || turret->transform()->rotation() != Quaternion::identity();
    fired = fired || GameObject::Find("TurretBullet(Clone)");
    GameObject* hole = GameObject::Find("BulletHole(Clone)");
    hit = hit || (hole && hole->transform()->root()->gameObject()->CompareTag("Player"));
  }
  ASSERT_TRUE(menu->GameFinished) << "the truck never reached the finish";
  EXPECT_TRUE(aimed && fired) << "the turret did not shoot at the truck";
  EXPECT_TRUE(hit) << "no bullet hit the truck";
  float best = Prefs::GetFloat(keys::ChallangeKey(3, 0));
  EXPECT_NEAR(best, finish->count(), 1e-6f);
  EXPECT_GT(best, 8.0f);
  EXPECT_LT(best, 30.0f);
  input->Frame(1.0 / 60);
  EXPECT_EQ(keys::LastFinished.Get(), 30) << "progress is recorded by play";
  EXPECT_NE(GameObject::Find("FinishPanel"), nullptr);
  for (int i = 0; i < 6 * 60; ++i) input->Frame(1.0 / 60);
  EXPECT_FALSE(Time::timeScale() > 0.01f) << "the finished level stays paused";
  GameObject::Find("GameCanvas")->SendMessage("NextLevel");
  EXPECT_EQ(keys::LevelState.Get(), 1);
}

// The truck's winch at the start: X hooks the towable pine ahead on the left, the accelerator pulls its
// loose form toward the truck, and X again lets it go.
TEST_F(SandboxRun, TheWinchHooksTheTowablePineAndPullsIt) {
  Play("winch_pull.txt");
  ASSERT_EQ(engine.activeSceneName(), "Forest");
  GameObject* hook = GameObject::Find("TruckHookMsg");
  ASSERT_NE(hook, nullptr);
  auto* winch = hook->GetComponent<Makara>();
  EXPECT_EQ(winch->myCar.get(), GameObject::FindWithTag("Player")->GetComponent<TolvaCarControllerV2>());
  EXPECT_NE(GameObject::Find("HookP"), nullptr) << "a level with a winch keeps the hook button";
  Transform* tree = GameObject::Find("HookTree (0)")->transform();
  Transform* loose = tree->GetChild(1);
  for (int i = 0; i < 75; ++i) input->Frame(1.0 / 60);  // 1.25 s
  ASSERT_TRUE(winch->baglan) << "X did not hook the pine";
  EXPECT_EQ(winch->target(), tree);
  EXPECT_TRUE(loose->gameObject()->activeInHierarchy());
  Vector3 before = loose->position();
  for (int i = 0; i < 4 * 60; ++i) input->Frame(1.0 / 60);  // 5.25 s
  EXPECT_TRUE(winch->baglan);
  Vector3 moved = loose->position() - before;
  EXPECT_GT(moved.Magnitude(), 1.0f) << "the accelerator did not pull the pine";
  EXPECT_GT(Vector3::Dot(moved, hook->transform()->position() - before), 0) << "pulled away from the truck";
  for (int i = 0; i < 60; ++i) input->Frame(1.0 / 60);  // 6.25 s
  EXPECT_FALSE(winch->baglan) << "X again lets go";
}

}  // namespace
