// The sandbox's career states 4..8 as shipped, each played from its start by a drive script of
// tests/missions/drives: each ends by play the way its mission should, within its time.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/ScriptSource.h"
#include "engine/physics/Physics.h"
#include "game/common/GameKeys.h"
#include "game/environment/ExplodableRocks.h"
#include "game/flow/PauseResumeMenu.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

class SandboxState : public ShippedLevels {
 protected:
  PauseResumeMenu* menu = nullptr;

  void Play(int state, const char* drive) {
    std::string error;
    auto script = ScriptSource::Load((SourceDir() / "tests/missions/drives" / drive).string(), &error);
    ASSERT_NE(script, nullptr) << error;
    input = std::make_unique<InputSystem>(engine, std::move(script));
    keys::LoadLevel.Set(3);
    keys::LevelState.Set(state);
    keys::GameMode.Set(0);
    SceneManager::LoadScene("Forest");
    input->Frame(1.0 / 60);
    input->Frame(1.0 / 60);
    ASSERT_EQ(engine.activeSceneName(), "Forest");
    GameObject* canvas = GameObject::Find("GameCanvas");
    ASSERT_NE(canvas, nullptr);
    menu = canvas->GetComponent<PauseResumeMenu>();
    ASSERT_NE(menu, nullptr);
  }
};

TEST_F(SandboxState, Explore) {
  int state = std::atoi(std::getenv("STATE") ? std::getenv("STATE") : "4");
  const char* drive = std::getenv("DRIVE") ? std::getenv("DRIVE") : "cargo_run.txt";
  Play(state, drive);
  for (int i = 0; i < 60 * 60 && !menu->GameFinished && !menu->GameFailed; ++i) {
    input->Frame(1.0 / 60);
    if (i % 30 == 0) {
      GameObject* p = GameObject::FindWithTag("Player");
      Vector3 at = p ? p->transform()->position() : Vector3::zero();
      Vector3 f = p ? p->transform()->forward() : Vector3::zero();
      GameObject* rock = GameObject::Find("BlastRock");
      GameObject* fire = GameObject::Find("FireButtons");
      std::printf("t=%.1f %s pos=(%.1f %.2f %.1f) fwd=(%.2f %.2f) rock=%d fire=%d\n", i / 60.0,
                  p ? p->name.c_str() : "-", at.x, at.y, at.z, f.x, f.z,
                  rock ? rock->GetComponent<ExplodableRocks>()->Entered : -1, fire != nullptr);
      if (rock && rock->GetComponent<ExplodableRocks>()->Aimer) {
        Transform* a = rock->GetComponent<ExplodableRocks>()->Aimer.get();
        RaycastHit hit;
        bool h = Physics::Raycast(a->position(), a->forward(), &hit);
        std::printf("  aimer (%.1f %.2f %.1f) hit=%d %s %.1f\n", a->position().x, a->position().y, a->position().z, h,
                    h && hit.gameObject ? hit.gameObject->name.c_str() : "", h ? hit.distance : 0.f);
      }
    }
  }
  std::printf("finished=%d failed=%d\n", menu->GameFinished, menu->GameFailed);
}

}  // namespace
