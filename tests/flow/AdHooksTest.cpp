/*
 * Checks where the game flow asks for ads, for the rating page and for achievements. AdHooks loads
 * code-made scenes through a SceneManager and reads the outcome from trace lines, the pages opened
 * on the fake device and the time scale. Achievements runs against a scripted platform and reads
 * the reports it received. Much of this state is reached statically, so the fixtures reset it
 * around their tests, and frames must run before components start or requested scene loads take
 * effect.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/core/AdKeys.h"
#include "ads/core/AddIds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/DecisionTrace.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/platform/GameService.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SimulatedPlatform.h"
#include "game/common/GameKeys.h"
#include "game/flow/Achivementer.h"
#include "game/flow/AdsManager.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/flow/ReklamInterstitial.h"
#include "tests/flow/CodeScenes.h"

using namespace engine;

namespace {

const char* const kStorePage = "https://play.google.com/store/apps/details?id=com.offroad.truck";

// A scene with the scene-change hook, and the ad façade alone (no networks) so its requests leave
// their trace lines and the rating prompt opens the store page on the fake device.
class AdHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::ResetForTests();
    Prefs::Install(nullptr);
    ads::AddIds::ResetToDefaults();
    source->scenes["Main"] = {[](GameObject* root) {
      AddUnder<ReklamInterstitial>(root, "Main Camera")->gameObject()->tag = "MainCamera";
    }};
    source->scenes["Loading"] = {nullptr};
    facade = GameObject::Create("Ads")->AddComponent<ads::AddsCalling>();
    DontDestroyOnLoad(facade->gameObject());  // as the ad layer does
  }
  void TearDown() override {
    // The façade is kept through scene loads, so it is not left to the scene clean-up and has to
    // go by hand. Destroy queues the object, which is why the queue is run before the engine goes
    // away.
    Destroy(facade->gameObject());
    engine.DestroySceneObjects();
    engine.ProcessDestroyQueue();
    Prefs::Install(nullptr);
    Time::SetTimeScale(1.0f);
  }
  FakeDevice& device() { return static_cast<FakeDevice&>(Application::device()); }

  // The order matters: scenes is constructed from the engine and the source, so both are declared
  // before it and outlive it.
  Engine engine;
  std::shared_ptr<CodeSceneSource> source = std::make_shared<CodeSceneSource>();
  SceneManager scenes{engine, BuildList{{"Start", "Main"}, "Loading"}, source};
  ads::AddsCalling* facade = nullptr;
};

TEST_F(AdHooks, TheRatingCounterPromptsOnlyAtEvenCountsFromEightWithAChanceOfOneInThree) {
  // 7 and 9: never a prompt, the count goes on, and the generator is not drawn (runs stay repeatable).
  for (int n : {0, 7, 9}) {
    SCOPED_TRACE(n);
    keys::countHowManyTimes.Set(n);
    std::string before = Random::state();
    SceneManager::LoadScene("Main");
    engine.RunFrames(2);  // made at the end of the first, started in the second
    EXPECT_EQ(keys::countHowManyTimes.Get(), n + 1);
    EXPECT_TRUE(device().openedURLs.empty());
    EXPECT_EQ(Random::state(), before);
  }
  // 8: over many seeds about a third prompt; a prompt opens the store page and starts the count again.
  int prompts = 0;
  // About 300 / 3 = 100 prompts are expected with a standard deviation near 8, so the bounds of 70
  // and 130 are wide, and fixed seeds make the outcome repeatable.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Random::InitState(seed);
    keys::countHowManyTimes.Set(8);
    // Cleared per seed, so that a size of 1 means this load prompted.
    device().openedURLs.clear();
    SceneManager::LoadScene("Main");
    engine.RunFrames(2);
    bool prompted = device().openedURLs.size() == 1;
    prompts += prompted;
    if (prompted) {
      EXPECT_EQ(device().openedURLs[0], kStorePage);
    }
    EXPECT_EQ(keys::countHowManyTimes.Get(), prompted ? 0 : 9) << "seed " << seed;
  }
  EXPECT_GT(prompts, 70);
  EXPECT_LT(prompts, 130);
}

TEST_F(AdHooks, TheRatingPageLiftsAPausedGameForHalfASecondOfRealTime) {
  engine.Frame(1.0 / 60);
  Time::SetTimeScale(0.0f);
  AdsManager::Rate_Us();
  EXPECT_EQ(device().openedURLs, std::vector<std::string>{kStorePage});
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // 25 frames are about 0.42 s, before the half second is up; ten more make 0.58 s, after it.
  engine.RunFrames(25);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  engine.RunFrames(10);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

  // A second page while the first lift runs: the pause comes back after the last one, not never.
  AdsManager::Rate_Us();
  // The second call comes at 0.3 s, while the scale is already lifted to 1, so restoring the scale
  // seen then would leave the game running. At 38 frames the first half second is over but the
  // second is not, so the scale must still be 1.
  engine.RunFrames(18);
  AdsManager::Rate_Us();
  engine.RunFrames(20);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  engine.RunFrames(15);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(AdHooks, ShowAsksForAnInterstitialAndLeavesForLoadingWhateverTheAnswer) {
  SceneManager::LoadScene("Main");
  engine.Frame(1.0 / 60);
  ads::TraceCapture trace;
  GameObject::FindWithTag("MainCamera")->SendMessage("Show");
  engine.Frame(1.0 / 60);
  EXPECT_EQ(trace.For(ads::trace::ad::Interstitial).size(), 1u);
  EXPECT_EQ(ads::adkeys::Show_Ads.Get(), 1);  // a fresh install's first opportunity arms
  EXPECT_EQ(engine.activeSceneName(), "Loading");
}

TEST_F(AdHooks, PausingIsAnOpportunityResumingIsNot) {
  GameObject* canvas = GameObject::Create("GameCanvas");
  auto* menu = canvas->AddComponent<PauseResumeMenu>();
  engine.Frame(1.0 / 60);
  ads::TraceCapture trace;
  menu->UnPauser();
  EXPECT_TRUE(menu->pause);
  EXPECT_EQ(trace.For(ads::trace::ad::Interstitial).size(), 1u);
  // UnPauser toggles: this second call resumes, and the request count must stay at 1.
  menu->UnPauser();
  EXPECT_FALSE(menu->pause);
  EXPECT_EQ(trace.For(ads::trace::ad::Interstitial).size(), 1u);
}

TEST_F(AdHooks, AdsManagerWithoutAFacadeDoesNothingAndNeverThrows) {
  Destroy(facade->gameObject());
  // The frame carries out the queued destruction, so the calls below really find no façade.
  engine.Frame(1.0 / 60);
  ads::TraceCapture trace;
  EXPECT_NO_THROW({
    AdsManager::Interstitial_Ad();
    AdsManager::Rewarded_Ad();
    AdsManager::Rate_Us();
    AdsManager::MoreGames();
    AdsManager::Analytics("Main");
  });
  EXPECT_TRUE(trace.Lines().empty());
  EXPECT_TRUE(device().openedURLs.empty());
  // TearDown destroys through this pointer, so it must point at a live façade again.
  facade = GameObject::Create("Ads")->AddComponent<ads::AddsCalling>();
}

class Achievements : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThreadQueue::Reset();
    SimulationScript script;
    std::string error;
    ASSERT_TRUE(script.Set("gameService.signedIn=true", "test", &error)) << error;
    platform = std::make_unique<SimulatedPlatform>(script, 1);
    engine.AddSystem(platform.get());
  }
  void TearDown() override {
    engine.DestroySceneObjects();
    engine.ProcessDestroyQueue();
    // Members are destroyed in reverse order, so the platform goes before the engine, which must
    // let go of the raw pointer first.
    engine.RemoveSystem(platform.get());
    MainThreadQueue::Reset();
  }
  Achivementer* Make(bool starts) {
    GameObject* o = GameObject::Create("Trophy");
    auto* a = o->AddComponent<Achivementer>();
    a->Ach1Code = "first";
    a->Ach2Code = "";  // an empty identifier counts as present
    a->Starts = starts;
    return a;
  }
  std::vector<std::string> Reported() {
    std::vector<std::string> ids;
    for (auto& r : platform->gameService().reports())
      ids.push_back(r.id + "=" + std::to_string(int(r.value)));
    return ids;
  }
  Engine engine;
  std::unique_ptr<SimulatedPlatform> platform;
};

TEST_F(Achievements, ReportedAtStartWhenAskedAndOnThePlayersFirstEntryOnly) {
  const std::vector<std::string> both = {"first=100", "=100"};
  Achivementer* a = Make(false);
  engine.RunFrames(30);
  EXPECT_TRUE(Reported().empty());
  GameObject* rock = GameObject::Create("Rock");
  a->OnTriggerEnter(rock->AddComponent<BoxCollider>());
  // An untagged body must not use up the one-time trigger, or the player's entry below would
  // report nothing.
  EXPECT_FALSE(a->Once);
  GameObject* truck = GameObject::Create("Truck");
  truck->tag = "Player";
  auto* body = truck->AddComponent<BoxCollider>();
  a->OnTriggerEnter(body);
  a->OnTriggerEnter(body);
  engine.RunFrames(60);
  EXPECT_EQ(Reported(), both);

  // A new trophy reports by itself at its start, so two reports become four.
  Make(true);
  engine.RunFrames(60);
  EXPECT_EQ(Reported().size(), 4u);
}

TEST_F(Achievements, NothingIsReportedOrKeptWithoutASignedInPlayer) {
  platform->gameService().SetSignedIn(false);
  Make(true);
  engine.RunFrames(30);
  // Signing in later must not bring the earlier reports back: they are dropped, not queued.
  platform->gameService().SetSignedIn(true);
  engine.RunFrames(30);
  EXPECT_TRUE(Reported().empty());
}

}  // namespace
