#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/scene/FileScenes.h"
#include "game/flow/GameKeys.h"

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
  EXPECT_NE(GameObject::FindWithTag("GameController"), nullptr);
  EXPECT_EQ(GameObject::Find("Loader"), nullptr);
  Prefs::Install(nullptr);
}

}  // namespace
