#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/scene/FileScenes.h"
#include "game/flow/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"

using namespace engine;

namespace {

std::filesystem::path Content() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "content";
}

// The shipped scenes, end to end: splash, main menu, the scene-change hook, loading, the level.
TEST(ContentFlow, SplashMenuLoadingLevel) {
  Application::ResetForTests();
  Prefs::Install(nullptr);
  BuildList list;
  std::string error;
  ASSERT_TRUE(BuildList::Read((Content() / "build.json").string(), &list, &error)) << error;
  Engine engine;
  SceneManager scenes(engine, list, std::make_shared<FileSceneSource>(Content()));
  scenes.waitForWorkers = true;
  SceneManager::LoadScene(0);
  engine.RunFrames(2);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  engine.RunFrames(600);
  ASSERT_EQ(engine.activeSceneName(), "Main");

  keys::LoadLevel.Set(2);
  GameObject::FindWithTag("MainCamera")->SendMessage("Show");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.activeSceneName(), "Loading");
  engine.RunFrames(5);
  EXPECT_EQ(engine.activeSceneName(), "Tutorial");
  EXPECT_EQ(engine.activeSceneIndex(), 2);
  EXPECT_EQ(GameObject::Find("Loader"), nullptr);

  // The level set-up ran: state 0 and its vehicle, detached from the container.
  EXPECT_NE(GameObject::Find("State0"), nullptr);
  GameObject* vehicle = GameObject::FindWithTag("Player");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->transform()->parent(), nullptr);
  EXPECT_NE(GameObject::Find("Environment"), nullptr);

  // Finishing the tutorial records level 20 and goes on to scene 3, state 0.
  GameObject* canvas = GameObject::FindWithTag("GameController");
  ASSERT_NE(canvas, nullptr);
  keys::LevelState.Set(0);
  canvas->GetComponent<PauseResumeMenu>()->GameFinished = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(keys::LastFinished.Get(), 20);
  EXPECT_NE(GameObject::Find("FinishPanel"), nullptr);
  canvas->SendMessage("NextLevel");
  engine.RunFrames(8);
  EXPECT_EQ(engine.activeSceneName(), "Forest");
  EXPECT_EQ(keys::LoadLevel.Get(), 3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);  // the new level's menu lifts the pause
  Prefs::Install(nullptr);
}

}  // namespace
