#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/FileScenes.h"

// The yards of the tests' own content (tests/missions/content), loaded as levels through the scene
// manager the way the game loads its own, with the background parsing waited for, so each test plays
// one yard from its scene file on a fixed frame time.
class YardLevel : public ::testing::Test {
 protected:
  static std::filesystem::path Yard() {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests/missions/content";
  }
  void SetUp() override {
    engine::Prefs::Install(nullptr);
    engine::Random::InitState(1);  // the same scatter of shots and effects whatever ran before
    std::string error;
    ASSERT_TRUE(engine::BuildList::Read((Yard() / "build.json").string(), &list, &error)) << error;
    scenes = std::make_unique<engine::SceneManager>(engine, list,
                                                    std::make_shared<engine::FileSceneSource>(Yard()));
    scenes->waitForWorkers = true;
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    engine::RenderSettings::Reset();
    engine::Prefs::Install(nullptr);
  }
  // Loads `scene` afresh and runs its first frames.
  void LoadYard(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    engine.RunFrames(3);
    ASSERT_EQ(engine.activeSceneName(), scene);
  }
  // What the scene checker finds missing in one yard.
  std::vector<std::string> ProblemsOf(const char* scene) const {
    engine::BuildList only = list;
    only.scenes = {scene};
    return engine::CheckScenes(Yard(), only);
  }
  void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  bool Shown(const char* panel) { return engine::GameObject::Find(panel) != nullptr; }

  engine::BuildList list;
  engine::Engine engine;
  engine::PhysicsWorld physics;
  std::unique_ptr<engine::SceneManager> scenes;
};
