#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/LoadWork.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"
#include "game/flow/CanvasBoyut.h"
#include "game/flow/CanvasScale.h"
#include "game/flow/FpsShow.h"
#include "game/flow/Loading.h"
#include "game/flow/ReklamInterstitial.h"
#include "game/flow/Splash.h"
#include "tests/flow/CodeScenes.h"

using namespace engine;

namespace {

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::ResetForTests();
    Prefs::Install(nullptr);
    source->scenes["Start"] = {[](GameObject* root) { AddUnder<Splash>(root, "Splash"); }};
    source->scenes["Main"] = {[](GameObject* root) {
      AddUnder<ReklamInterstitial>(root, "Main Camera")->gameObject()->tag = "MainCamera";
    }};
    source->scenes["Loading"] = {[](GameObject* root) {
      Loading* l = AddUnder<Loading>(root, "Loader");
      l->myBar = GameObject::Create("Bar")->transform();
      l->myBar->SetParent(root->transform());
      l->myScale = AddUnder<CanvasScaler>(root, "Canvas");
    }};
    source->scenes["Level"] = {nullptr, 400};
  }
  void TearDown() override { Prefs::Install(nullptr); }

  // Frames at real pace, so background parsing on its worker thread gets time to finish.
  void PacedFrames(int n) {
    for (int i = 0; i < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Frame(1.0 / 60);
    }
  }

  Engine engine;
  std::shared_ptr<CodeSceneSource> source = std::make_shared<CodeSceneSource>();
  SceneManager scenes{engine, BuildList{{"Start", "Main", "Level"}, "Loading"}, source};
};

TEST_F(Flow, SplashWaitsTenSecondsOfGameTimeThenLoadsMain) {
  SceneManager::LoadScene(0);
  engine.Frame(1.0 / 60);
  ASSERT_EQ(engine.activeSceneName(), "Start");
  engine.RunFrames(598);  // 9.98 s
  EXPECT_EQ(Application::targetFrameRate, 60);
  EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  // Paused game time holds the splash however long real time runs.
  Time::SetTimeScale(0.0f);
  engine.RunFrames(600);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  Time::SetTimeScale(1.0f);
  // The menu's parse runs on a worker: wait for it however loaded the machine is.
  for (int i = 0; i < 5000 && engine.activeSceneName() != "Main"; ++i) PacedFrames(1);
  EXPECT_EQ(engine.activeSceneName(), "Main");
  EXPECT_EQ(GameObject::Find("Splash"), nullptr);
}

TEST_F(Flow, ShowGoesThroughLoadingToTheStoredLevelWithRisingProgress) {
  SceneManager::LoadScene("Main");
  engine.Frame(1.0 / 60);
  keys::LoadLevel.Set(2);
  GameObject::FindWithTag("MainCamera")->SendMessage("Show");
  engine.Frame(1.0 / 60);
  ASSERT_EQ(engine.activeSceneName(), "Loading");
  scenes.objectsPerSliceStep = 20;
  scenes.SetSliceBudgetMicroseconds(0);  // one step a frame, so the load spans frames
  std::vector<float> bar;
  for (int i = 0; i < 500 && engine.activeSceneName() == "Loading"; ++i) {
    PacedFrames(1);
    if (GameObject* b = GameObject::Find("Bar")) bar.push_back(b->transform()->localScale().x);
  }
  EXPECT_EQ(engine.activeSceneName(), "Level");
  EXPECT_EQ(engine.activeSceneIndex(), 2);
  ASSERT_GT(bar.size(), 10u);
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_LE(bar.back(), 1.0f);
  EXPECT_GT(bar.back(), 0.9f);
  EXPECT_EQ(GameObject::Find("Loader"), nullptr);
}

struct Starter : Component {
  static inline int starts = 0;
  void Start() override { ++starts; }
};

TEST_F(Flow, ABackgroundLoadStartsNothingBeforeItsLastSliceAndKeepsSurvivors) {
  Starter::starts = 0;
  source->scenes["Level"].populate = [](GameObject* root) { AddUnder<Starter>(root, "S"); };
  GameObject* keep = GameObject::Create("Keeper");
  DontDestroyOnLoad(keep);
  scenes.objectsPerSliceStep = 50;
  scenes.SetSliceBudgetMicroseconds(0);
  auto load = SceneManager::LoadSceneAsync(2);
  int frames = 0;
  while (!load->isDone() && frames < 500) {
    PacedFrames(1);
    ++frames;
    if (!load->isDone()) {
      EXPECT_EQ(Starter::starts, 0);
    }
  }
  engine.Frame(1.0 / 60);
  EXPECT_GT(frames, 5);
  EXPECT_EQ(Starter::starts, 1);
  EXPECT_EQ(GameObject::Find("Keeper"), keep);
}

// Work the new scene's objects hand to a worker finishes behind the loading scene: the load completes
// only after it, and a run that waits for workers (headless) still completes in the frame it would have.
TEST_F(Flow, ALoadCompletesOnlyOnceTheWorkItsObjectsStartedIsDone) {
  Starter::starts = 0;
  static std::atomic<bool> release;
  release = false;
  source->scenes["Level"].populate = [](GameObject* root) {
    AddUnder<Starter>(root, "S");
    LoadWork::Start<int>([] {
      // Held until the test lets go (a load that waited for it in a frame would go on after 2 s).
      for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    });
  };
  auto load = SceneManager::LoadSceneAsync(2);
  for (int i = 0; i < 30; ++i) PacedFrames(1);
  EXPECT_FALSE(load->isDone());
  EXPECT_LT(load->progress(), 1.0f);
  EXPECT_EQ(engine.activeSceneIndex(), -1);
  EXPECT_EQ(Starter::starts, 0);
  release = true;
  for (int i = 0; i < 500 && !load->isDone(); ++i) PacedFrames(1);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(Starter::starts, 1);

  scenes.waitForWorkers = true;
  scenes.SetSliceBudgetMicroseconds(10000000);  // the objects in one frame, however slow the build
  static std::atomic<bool> finished;
  finished = false;
  source->scenes["Level"].populate = [](GameObject* root) {
    AddUnder<Starter>(root, "S");
    LoadWork::Start<int>([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
      return 1;
    });
  };
  auto waited = SceneManager::LoadSceneAsync(2);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(waited->isDone());
  EXPECT_TRUE(finished);
}

struct Waker : Component {
  static inline int awake = 0, enabled = 0;
  static inline std::vector<int> awakeAtStart;
  void Awake() override { ++awake; }
  void OnEnable() override { ++enabled; }
  void Start() override { awakeAtStart.push_back(awake); }
};
struct Ticker : Component {
  static inline int updates = 0;
  void Update() override { ++updates; }
};

// A background load switches a large scene on over several frames. Those frames call nothing else and
// game time stands still in them, so the scene's first frame still comes after every Awake and
// OnEnable; a run that waits for workers switches it on at once.
TEST_F(Flow, ABackgroundLoadSwitchesALargeSceneOnInSlicesWithTheFramesHeld) {
  Waker::awake = Waker::enabled = Ticker::updates = 0;
  Waker::awakeAtStart.clear();
  const int n = 2000;
  source->scenes["Level"] = {[](GameObject* root) {
    for (int i = 0; i < n; ++i) AddUnder<Waker>(root, "W");
  }};
  DontDestroyOnLoad(GameObject::Create("Survivor")->AddComponent<Ticker>()->gameObject());
  scenes.objectsPerSliceStep = 50;
  scenes.SetSliceBudgetMicroseconds(0);  // one step a frame
  auto load = SceneManager::LoadSceneAsync(2);
  int heldFrames = 0;
  while (!load->isDone() && heldFrames < 1000) {
    auto time = Time::time();
    int updates = Ticker::updates, awake = Waker::awake;
    PacedFrames(1);
    if (awake > 0 && !load->isDone()) {
      ++heldFrames;
      EXPECT_EQ(Time::time(), time);
      EXPECT_EQ(Ticker::updates, updates);
      EXPECT_GT(Waker::awake, awake);
      EXPECT_TRUE(Waker::awakeAtStart.empty());
    }
  }
  EXPECT_GT(heldFrames, 10);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(Waker::enabled, n);
  EXPECT_EQ(Waker::awakeAtStart, std::vector<int>(n, n));
  EXPECT_GT(Time::time(), 0.0f);

  scenes.waitForWorkers = true;
  Waker::awake = 0;
  auto whole = SceneManager::LoadSceneAsync(2);
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(whole->isDone());
  EXPECT_EQ(Waker::awake, n);
}

TEST_F(Flow, AFailedLoadLeavesTheCurrentSceneRunning) {
  SceneManager::LoadScene("Main");
  engine.Frame(1.0 / 60);
  LogCapture log;
  auto missing = SceneManager::LoadScene(7);
  EXPECT_TRUE(missing->isDone() && missing->failed());
  source->scenes.erase("Level");
  auto broken = SceneManager::LoadSceneAsync(2);
  for (int i = 0; i < 500 && !broken->isDone(); ++i) PacedFrames(1);
  EXPECT_TRUE(broken->failed());
  EXPECT_EQ(engine.activeSceneName(), "Main");
  EXPECT_NE(GameObject::FindWithTag("MainCamera"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(CanvasScale, FollowsTheScreenShape) {
  const struct {
    float w, h, factor;
  } cases[] = {
      {1920, 1080, 1.263158f}, {1280, 720, 0.842105f}, {1520, 760, 1.0f},  // exactly 2:1: no correction
      {2400, 1080, 1.528947f},                                             // wider than 2:1
      {1024, 768, 0.673684f},                                              // narrower: none
  };
  for (auto& c : cases) EXPECT_NEAR(CanvasScaleFactor(c.w, c.h), c.factor, 1e-5) << c.w << "x" << c.h;
}

TEST_F(Flow, LoadingAppliesTheCanvasRuleForTheDevice) {
  auto device = std::make_unique<FakeDevice>();
  device->width = 2400, device->height = 1080;
  Application::SetDevice(std::move(device));
  // The screen starts loading its next scene at once: make that one slow to build, so the screen is
  // still up when it is checked however fast the worker is.
  source->scenes["Level"].filler = 100000;
  keys::LoadLevel.Set(2);
  SceneManager::LoadScene("Loading");
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_NEAR(GameObject::Find("Canvas")->GetComponent<CanvasScaler>()->scaleFactor, 1.528947f, 1e-5);
}

TEST_F(Flow, SplashVolumeWritesMute) {
  Splash* s = GameObject::Create("S")->AddComponent<Splash>();
  for (auto [volume, mute] : {std::pair{0.0f, 1}, {0.5f, 0}, {-1.0f, 1}, {1.0f, 0}}) {
    s->gameObject()->SendMessage("Sound", volume);
    EXPECT_EQ(keys::mute.Get(), mute) << volume;
    EXPECT_FLOAT_EQ(AudioListener::volume(), std::max(volume, 0.0f));
  }
}

TEST_F(Flow, FpsShowSmoothsAndRemovesItselfWithoutText) {
  GameObject* o = GameObject::Create("Fps");
  FpsShow* f = o->AddComponent<FpsShow>();
  f->mytext = o->AddComponent<Text>();
  engine.RunFrames(200, 1.0 / 50);
  EXPECT_NEAR(f->fps, 50.0f, 0.1f);
  EXPECT_EQ(f->mytext->text, "50.0");
  Ref<GameObject> gone = GameObject::Create("NoText");
  gone->AddComponent<FpsShow>();
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(gone);

  const std::pair<float, const char*> formats[] = {
      {59.66f, "59.7"}, {0.25f, ".3"}, {0.04f, ".0"}, {120.0f, "120.0"}};
  for (auto [v, text] : formats) EXPECT_EQ(FormatOneDecimal(v), text) << v;
}

}  // namespace
