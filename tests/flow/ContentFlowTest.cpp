#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/platform/StringTable.h"
#include "engine/scene/FileScenes.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameKeys.h"
#include "game/flow/MainMenuEngine.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/flow/TextTrigger.h"

using namespace engine;

namespace {

std::filesystem::path Content() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "content";
}

void Tap(GameObject* element) {
  ASSERT_NE(element, nullptr);
  ScreenRect r = LayoutOf(element).rect;
  Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
  EventSystem::PointerDown(0, centre);
  EventSystem::PointerUp(0, centre);
}

// The main menu's career list follows the career: one entry per level, each requiring the one before.
TEST(ContentFlow, MainMenuListFollowsTheCareer) {
  auto parsed = ParseScene(Content() / "scenes/Main.scene.json", Content());
  ASSERT_TRUE(parsed) << parsed.error;
  Engine engine;
  SceneBuilder builder(parsed.description, {});
  while (!builder.Step(1000)) {
  }
  auto* menu = GameObject::Find("Canvas")->GetComponent<MainMenuEngine>();
  ASSERT_NE(menu, nullptr);
  std::vector<int> codes;
  for (int s : {2, 3, 4, 5, 6})
    for (int state = 0; state < (s == 2 ? 1 : s == 3 ? 9 : 10); ++state) codes.push_back(s * 10 + state);
  ASSERT_EQ(menu->LevelList.size(), codes.size());
  ASSERT_EQ(menu->LevelReqs.size(), codes.size());
  for (size_t k = 0; k < codes.size(); ++k) {
    EXPECT_EQ(menu->LevelReqs[k], k == 0 ? 0 : codes[k - 1]) << k;
    auto* b = menu->LevelList[k]->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->onClickMessages, (std::vector<std::string>{"SetState", "SetLevel"}));
    EXPECT_EQ(b->onClickArguments,
              (std::vector<std::string>{std::to_string(codes[k] % 10), std::to_string(codes[k] / 10)}));
    // Ten entries a page, in order.
    EXPECT_EQ(menu->LevelList[k]->transform()->parent()->parent()->GetSiblingIndex(),
              static_cast<int>(k / 10));
  }
  EXPECT_EQ(GameObject::Find("CarList")->transform()->childCount(), 11);
  EXPECT_LE(menu->FreeCarReq.size(), 11u);
  EXPECT_EQ(menu->FreeCarList.size(), menu->FreeCarReq.size());
  engine.DestroySceneObjects();
}

// The tutorial reads: its title is drawn on the level's canvas, and text zones stand along the track
// ahead of the start, each with a key every language of the string table holds.
TEST(ContentFlow, TutorialTitleIsOnTheCanvasAndItsZonesHaveTexts) {
  auto parsed = ParseScene(Content() / "scenes/Tutorial.scene.json", Content());
  ASSERT_TRUE(parsed) << parsed.error;
  Engine engine;
  SceneBuilder builder(parsed.description, {});
  while (!builder.Step(100000)) {
  }
  GameObject* title = nullptr;
  std::vector<TextTrigger*> zones;
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    if (auto* t = o->GetComponent<Text>(); t && t->text == "TUTORIAL") title = o;
    if (auto* z = o->GetComponent<TextTrigger>()) zones.push_back(z);
    for (Transform* c : o->transform()->children()) walk(c->gameObject());
  };
  for (GameObject* root : engine.roots()) walk(root);
  ASSERT_NE(title, nullptr);
  EXPECT_NE(title->GetComponentInParent<Canvas>(), nullptr);
  EXPECT_GT(LayoutOf(title).rect.width, 0);

  ASSERT_GE(zones.size(), 3u);
  StringTable::SetResourcePath((Content() / "lang.xml").string());
  float lastZ = -1e9f;
  for (TextTrigger* z : zones) {
    EXPECT_FALSE(z->once);
    auto* box = z->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr) << z->s;
    EXPECT_TRUE(box->isTrigger) << z->s;
    EXPECT_GT(z->transform()->position().z, lastZ) << z->s << ": the zones follow the track north";
    lastZ = z->transform()->position().z;
    for (const char* language : {"English", "Turkish", "German"})
      EXPECT_NE(StringTable(language).GetString(z->s), "") << z->s << " in " << language;
  }
  engine.DestroySceneObjects();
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
  // The menu is built a slice a frame after the 10 s wait; a busy machine takes more frames for it.
  for (int i = 0; i < 1800 && engine.activeSceneName() != "Main"; ++i) engine.Frame(1.0 / 60);
  ASSERT_EQ(engine.activeSceneName(), "Main");

  engine.RunFrames(2);
  // The first run wrote its settings; the player taps "Play", then the tutorial's entry.
  EXPECT_EQ(keys::Audio.Get(), 1);
  EXPECT_EQ(GameObject::Find("Resumer"), nullptr);
  // The options panel opens over the menu too, with no vehicle or terrain in the scene.
  Tap(GameObject::Find("Options"));
  GameObject* menuOptions = GameObject::Find("OptionsPanel");
  ASSERT_NE(menuOptions, nullptr);
  engine.Frame(1.0 / 60);
  Tap(menuOptions->transform()->Find("Panel/Steer2")->gameObject());
  EXPECT_EQ(keys::SteerMethod.Get(), 2);
  Tap(menuOptions->transform()->Find("Panel/Close")->gameObject());
  EXPECT_FALSE(menuOptions->activeSelf());
  Tap(GameObject::Find("Play"));
  engine.Frame(1.0 / 60);
  ASSERT_NE(GameObject::Find("LevelPanel"), nullptr);
  Tap(GameObject::Find("Card 30")->transform()->Find("Entry")->gameObject());  // locked: nothing
  EXPECT_FALSE(keys::LoadLevel.Exists());
  Tap(GameObject::Find("Card 20")->transform()->Find("Entry")->gameObject());
  EXPECT_EQ(keys::LoadLevel.Get(), 2);
  EXPECT_EQ(keys::LevelState.Get(), 0);
  EXPECT_EQ(keys::GameMode.Get(), 0);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.activeSceneName(), "Loading");
  for (int i = 0; i < 600 && engine.activeSceneName() != "Tutorial"; ++i) engine.Frame(1.0 / 60);
  engine.RunFrames(2);
  EXPECT_EQ(engine.activeSceneName(), "Tutorial");
  EXPECT_EQ(engine.activeSceneIndex(), 2);
  EXPECT_EQ(GameObject::Find("Loader"), nullptr);

  // The level set-up ran: state 0 and its vehicle, detached from the container.
  EXPECT_NE(GameObject::Find("State0"), nullptr);
  GameObject* vehicle = GameObject::FindWithTag("Player");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->transform()->parent(), nullptr);
  EXPECT_NE(GameObject::Find("Environment"), nullptr);

  // Pause, the options panel over the pause menu, the sound toggle, back to driving.
  GameObject* canvas = GameObject::FindWithTag("GameController");
  ASSERT_NE(canvas, nullptr);
  auto* menu = canvas->GetComponent<PauseResumeMenu>();
  Tap(GameObject::Find("PauseButton"));
  for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 60);  // the slow-down eases over about a second
  EXPECT_TRUE(menu->pause);
  EXPECT_LT(Time::timeScale(), 0.01f);
  Transform* pauseMenu = GameObject::Find("PauseMenu")->transform();
  EXPECT_NEAR(pauseMenu->localScale().x, 1.0f, 1e-4f);
  Tap(pauseMenu->Find("Panel/Options")->gameObject());
  engine.Frame(1.0 / 60);
  GameObject* options = GameObject::Find("OptionsPanel");
  ASSERT_NE(options, nullptr);
  Tap(options->transform()->Find("Panel/AudioButton")->gameObject());
  EXPECT_EQ(keys::Audio.Get(), 0);
  Tap(options->transform()->Find("Panel/Close")->gameObject());
  EXPECT_FALSE(options->activeSelf());
  Tap(pauseMenu->Find("Panel/Resume")->gameObject());
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(menu->pause);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

  // Finishing the tutorial records level 20 and goes on to scene 3, state 0.
  keys::LevelState.Set(0);
  menu->GameFinished = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(keys::LastFinished.Get(), 20);
  EXPECT_NE(GameObject::Find("FinishPanel"), nullptr);
  canvas->SendMessage("NextLevel");
  for (int i = 0; i < 600 && engine.activeSceneName() != "Forest"; ++i) engine.Frame(1.0 / 60);
  engine.RunFrames(2);
  EXPECT_EQ(engine.activeSceneName(), "Forest");
  EXPECT_EQ(keys::LoadLevel.Get(), 3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);  // the new level's menu lifts the pause
  Prefs::Install(nullptr);
}

}  // namespace
