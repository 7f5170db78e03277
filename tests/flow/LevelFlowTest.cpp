/*
 * Runs a miniature level through its whole life: choosing a state and a vehicle at start, pausing,
 * ending, and leaving for another scene. The canvas carries both the set-up and the menu and stays
 * inactive until StartLevel, so a test can fill the store and change fields before either
 * component wakes. After that, tests drive the menu by messages or by its two end flags, run
 * frames, and read the results from the store, the time scale and the active objects. Cases in a
 * loop rebuild the scene by calling TearDown and SetUp themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/flow/SelectStateAndCar.h"
#include "tests/flow/ShowCounter.h"

using namespace engine;

namespace {

// Children keep their order of creation, and the strings built by ActiveChildren depend on that
// order.
GameObject* Child(GameObject* parent, const std::string& name) {
  GameObject* o = GameObject::Create(name);
  o->transform()->SetParent(parent->transform());
  return o;
}

// A level scene in miniature: "GameCanvas" with the menu and the set-up, 3 states, 4 vehicles.
class Level : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a store without keys; several cases depend on a key being absent, not merely
    // zero.
    Prefs::Install(nullptr);
    // The number given here is what Restart is later expected to write as the level to load.
    engine.SetActiveScene("Level4", 4);
    canvas = GameObject::Create("GameCanvas");
    canvas->tag = "GameController";
    canvas->SetActive(false);  // built like a scene: everything wakes together
    states = GameObject::Create("States");
    vehicles = GameObject::Create("Vehicles");
    for (int i = 0; i < 3; ++i) Child(states, "State" + std::to_string(i));
    for (int i = 0; i < 4; ++i) Child(vehicles, "Vehicle" + std::to_string(i));
    setup = canvas->AddComponent<SelectStateAndCar>();
    setup->States = states->transform();
    setup->vehicles = vehicles->transform();
    setup->MaxState = 2;
    menu = canvas->AddComponent<PauseResumeMenu>();
    shows = canvas->AddComponent<ShowCounter>();
    menu->InGame = Child(canvas, "InGame")->transform();
    menu->PauseMenu = Child(canvas, "PauseMenu")->transform();
    GameObject* elementals = Child(canvas, "Elementals");
    for (const char* n : {"Fail", "Finish", "HideOnEnd"}) Child(elementals, n);
    menu->Elementals = elementals->transform();
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
  }
  void StartLevel() {
    canvas->SetActive(true);
    engine.Frame(1.0 / 60);
  }
  std::string ActiveChildren(GameObject* container) {
    std::string out;
    // Gives one digit per child, in order, from the child's own flag, so switching off the
    // container does not change the result. A vehicle that has left the container has no digit:
    // with Vehicle1 detached, "001" stands for vehicles 0, 2 and 3.
    for (Transform* t : container->transform()->children()) out += t->gameObject()->activeSelf() ? '1' : '0';
    return out;
  }
  // Relies on Find passing over inactive objects, so false means either switched off or not there.
  bool Active(const char* name) { return GameObject::Find(name) != nullptr; }

  Engine engine;
  GameObject *canvas, *states, *vehicles;
  SelectStateAndCar* setup;
  PauseResumeMenu* menu;
  ShowCounter* shows;
};

TEST_F(Level, SetUpSwitchesOnOneStateAndOneVehicle) {
  struct Case {
    int gameMode;
    int levelState;  // -1: key absent
    // The stored car number counts only in free mode, where it picks the vehicle; in career mode
    // the state number picks both the state and the vehicle.
    int freeCarNo, sceneState;
    const char *states, *vehiclesLeft;  // vehiclesLeft: what remains in the container
    const char* detached;
  };
  const Case cases[] = {
      // Vehicle 3 has no mission state and keeps its scene flag (on) throughout.
      {0, 1, 0, 0, "010", "001", "Vehicle1"},   // career: the stored state
      {0, -1, 0, 2, "001", "001", "Vehicle2"},  // no key: the scene's own state
      {1, 2, 0, 0, "000", "001", "Vehicle0"},   // free mode: no state runs, even state 0
      {1, -1, 1, 0, "000", "001", "Vehicle1"},
      {0, 7, 0, 0, "000", "0001", nullptr},  // out of range: nothing active; vehicle 3 left alone
      {2, 1, 0, 0, "111", "1111", nullptr},  // unknown mode: nothing switched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.gameMode << " state " << c.levelState);
    // The framework has already called SetUp once, and the previous case has detached a vehicle
    // and written keys, so each case clears everything and builds again.
    TearDown();
    SetUp();
    keys::GameMode.Set(c.gameMode);
    keys::FreeCarNo.Set(c.freeCarNo);
    if (c.levelState >= 0) keys::LevelState.Set(c.levelState);
    // Has to follow SetUp, which creates a new component, and precede StartLevel, which makes it
    // read the value.
    setup->CurrentState = c.sceneState;
    StartLevel();
    EXPECT_EQ(ActiveChildren(states), c.states);
    EXPECT_EQ(ActiveChildren(vehicles), c.vehiclesLeft);
    if (c.detached) {
      GameObject* v = GameObject::Find(c.detached);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->transform()->parent(), nullptr);
      // Switching off the old container proves the detachment: a vehicle still under it would go
      // inactive too.
      vehicles->SetActive(false);
      EXPECT_TRUE(v->activeInHierarchy());
    }
  }
}

TEST_F(Level, SetUpWithoutContainersChangesNothingAndAppliesQuality) {
  LogCapture log;
  keys::Quality.Set(1);
  // Both references are cleared while the canvas is asleep, so the set-up meets them as null on
  // waking; it must log each one and still reach the quality step.
  setup->States = nullptr;
  setup->vehicles = nullptr;
  StartLevel();
  EXPECT_TRUE(log.Contains("State'i seçmedin"));
  EXPECT_TRUE(log.Contains("Vehicles'i seçmedin"));
  EXPECT_EQ(ActiveChildren(states), "111");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

TEST_F(Level, PauseEasesDownAndResumesInOneFrame) {
  StartLevel();
  engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // While the game runs, TimeScaler holds the length of a frame, 1/60, and not the time scale of
  // 1.
  EXPECT_NEAR(menu->TimeScaler, 1.0f / 60, 1e-6);
  // The same message pauses and resumes, depending on the current state.
  canvas->SendMessage("UnPauser");
  float previous = 1.0f;
  // Two seconds of frames. Each must lower the scale strictly, so the easing approaches zero
  // without reaching it: the end value lies between 0 and 0.001.
  for (int i = 0; i < 120; ++i) {
    engine.Frame(1.0 / 60);
    EXPECT_LT(Time::timeScale(), previous);
    EXPECT_NEAR(Time::fixedDeltaTime(), previous * 0.02f, 1e-7);  // the step follows the scale of the frame
    previous = Time::timeScale();
  }
  EXPECT_GT(Time::timeScale(), 0.0f);
  EXPECT_LT(Time::timeScale(), 1e-3f);
  // The two panels are shown and hidden by scale, not by their active flags: the pause menu goes
  // between 0 and 1, the in-game part between 1 and 4.
  EXPECT_EQ(menu->InGame->localScale(), Vector3(4, 4, 4));
  EXPECT_EQ(menu->PauseMenu->localScale(), Vector3(1, 1, 1));
  canvas->SendMessage("UnPauser");
  engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // Resuming does not ease: scale and physics step are both back to normal after a single frame.
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(menu->InGame->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(menu->PauseMenu->localScale(), Vector3(0, 0, 0));
}

TEST_F(Level, FinishRecordsProgressOnceAndNeverLowersIt) {
  // Progress is stored as level times ten plus state. Level 4, state 5 gives 45, which replaces 43
  // but not 47; level 2, state 0 gives 20.
  const struct {
    int loadLevel, levelState, lastBefore, lastAfter;
  } cases[] = {{4, 5, 47, 47}, {4, 5, 43, 45}, {2, 0, 0, 20}};
  for (auto& c : cases) {
    TearDown();
    SetUp();
    keys::LoadLevel.Set(c.loadLevel);
    keys::LevelState.Set(c.levelState);
    keys::LastFinished.Set(c.lastBefore);
    StartLevel();
    menu->GameFinished = true;
    engine.Frame(1.0 / 60);
    EXPECT_EQ(keys::LastFinished.Get(), c.lastAfter);
    // Lowering the record by hand exposes a second write: if the flag were handled again in the
    // next ten frames, the value would rise above 0.
    keys::LastFinished.Set(0);
    engine.RunFrames(10);
    EXPECT_EQ(keys::LastFinished.Get(), 0) << "recorded again";
    EXPECT_TRUE(menu->pause);
    canvas->SendMessage("UnPauser");
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(menu->pause) << "a finished level cannot be resumed";
    EXPECT_TRUE(Active("Finish"));
    EXPECT_FALSE(Active("Fail"));
    EXPECT_FALSE(Active("HideOnEnd"));
  }
}

TEST_F(Level, BothFlagsInOneFrameRecordAndShowTheFailPanel) {
  keys::LoadLevel.Set(4);
  keys::LevelState.Set(1);
  StartLevel();
  // A finish and a failure in the same frame are handled independently: progress becomes 4 * 10 +
  // 1 = 41, yet only the fail panel is shown.
  menu->GameFinished = menu->GameFailed = true;
  engine.Frame(1.0 / 60);
  EXPECT_EQ(keys::LastFinished.Get(), 41);
  EXPECT_TRUE(Active("Fail"));
  EXPECT_FALSE(Active("Finish"));
}

TEST_F(Level, NextLevelRestartAndMainMenuWriteTheStoreAndLeave) {
  struct Case {
    bool tutorial;
    int currentState, storedState;
    int loadLevel, levelState, elementNo, finishedSerie;  // -1: not written
    const char* line;
  };
  // The set-up's MaxState is 2. State 1 therefore moves on to state 2 of the same level, while
  // state 2 is the last one: it leads to level 1 and records the finished series, leaving the
  // stored state alone. The tutorial goes straight to level 3, state 0.
  const Case cases[] = {
      {true, 0, 0, 3, 0, -1, -1, "!Tutorial if's else"},
      {false, 1, 1, 4, 2, -1, -1, "!Tutorial if"},
      {false, 2, 2, 1, 2, 2, 4, "!Tutorial else"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    keys::LevelState.Set(c.storedState);
    StartLevel();
    menu->Tutorial = c.tutorial;
    setup->CurrentState = c.currentState;
    LogCapture log;
    canvas->SendMessage("NextLevel");
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(keys::LoadLevel.Get(), c.loadLevel);
    EXPECT_EQ(keys::LevelState.Get(), c.levelState);
    EXPECT_EQ(keys::ElementNo.Exists() ? keys::ElementNo.Get() : -1, c.elementNo);
    EXPECT_EQ(keys::FinishedSerie.Exists() ? keys::FinishedSerie.Get() : -1, c.finishedSerie);
    EXPECT_EQ(shows->shows, 1);
  }
  // Continues in the scene of the last case, where NextLevel has stored 1 and counted one show;
  // Restart must bring back 4, and the two exits raise the count to 3.
  canvas->SendMessage("Restart");
  EXPECT_EQ(keys::LoadLevel.Get(), 4);
  canvas->SendMessage("MainMenu");
  EXPECT_EQ(keys::LoadLevel.Get(), 1);
  EXPECT_EQ(shows->shows, 3);
}

TEST_F(Level, OptionsToggleAndComeToTheFrontBelowTheTopElement) {
  GameObject* options = Child(canvas, "OptionsMenu");
  Child(options, "OptionsPanel")->SetActive(false);
  Child(canvas, "MenuDarkPanel");
  Child(canvas, "Topmost");
  StartLevel();
  canvas->SendMessage("OptionsOnOff");
  EXPECT_TRUE(Active("OptionsPanel"));
  // The canvas has six children, so the options move from index 3 to 4: in front of MenuDarkPanel,
  // with Topmost still last.
  EXPECT_EQ(options->transform()->GetSiblingIndex(), canvas->transform()->childCount() - 2);
  canvas->SendMessage("OptionsOnOff");
  EXPECT_FALSE(Active("OptionsPanel"));
}

}  // namespace
