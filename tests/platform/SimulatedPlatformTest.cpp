/*
 * Runs the simulated ad SDKs, game service and Android bridge without a device and checks when and
 * how they answer. Settings go into a SimulationScript, which together with a seed builds the
 * SimulatedPlatform inside a Sim; Sim::Run then polls it in steps of 1/60 second of simulated
 * time. Ad loads are answered while frames run, so a test makes its calls, runs enough frames to
 * pass the scripted delay and only then looks at what its callbacks noted. The main-thread queue
 * is static, so each Sim resets it.
 */
#include "engine/platform/SimulatedPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/platform/AdMobSdk.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/AppLovinSdk.h"
#include "engine/platform/GameService.h"
#include "engine/platform/MainThreadQueue.h"

using namespace engine;
using namespace engine::admob;

namespace {

// Builds a script from settings that must be accepted. EXPECT is used because gtest's ASSERT
// macros need a function returning void, so a refused setting fails the test but the rest are
// still applied.
SimulationScript Script(std::initializer_list<const char*> settings) {
  SimulationScript s;
  std::string error;
  for (const char* setting : settings) EXPECT_TRUE(s.Set(setting, "test", &error)) << error;
  return s;
}

// A platform driven frame by frame at 60 frames a second, as the engine would.
struct Sim {
  explicit Sim(SimulationScript script = {}, uint32_t seed = 1) : platform(std::move(script), seed) {
    MainThreadQueue::Reset();
  }
  // Polls until the clock reaches the end, rounding a partial frame up. The 1e-9 absorbs the error
  // of adding 1/60 over and over: Run(0.1) is 6 frames, and a sum landing a hair short of 0.1
  // would otherwise poll a seventh.
  void Run(double seconds) {
    for (double end = t + seconds; t < end - 1e-9;) platform.Poll(t += 1.0 / 60);
  }
  // Waits one simulated second for the ad. The result is null when the load failed, answered with
  // no ad, or has a longer scripted latency.
  std::shared_ptr<FullScreenAd> LoadInterstitial(std::optional<LoadAdError>* error = nullptr) {
    // The callback shares ownership of this holder, so an answer arriving after the function has
    // returned still has a place to write. The error pointer is plain, so what it points to must
    // live until the answer.
    auto ad = std::make_shared<std::shared_ptr<FullScreenAd>>();
    platform.admob().LoadInterstitialAd("inter-unit", {}, [ad, error](auto loaded, auto e) {
      *ad = loaded;
      if (error) *error = e;
    });
    Run(1);
    return *ad;
  }
  SimulatedPlatform platform;
  double t = 0;
};

// Each refused setting breaks one rule: a value of the wrong kind or out of range (a fill of 1.5),
// an unknown key, a format or fault that the network does not have, a missing equals sign or a
// control character in a text.
TEST(SimulationScript, TakesOnlyKnownKeysOfTheirKind) {
  struct Case {
    const char* setting;
    bool taken;
  } cases[] = {
      {"admob.fill = 0.25", true},
      {"admob.fill.rewardedInterstitial=0", true},
      {"applovin.latency.mrec = 2", true},
      {"admob.neverCloses = interstitial, appOpen", true},
      {"gameService.signedIn = true", true},
      {"android.installed = com.maker.one,com.maker.two", true},
      {"device.memoryMB = 1024", true},
      {"device.memoryMB = lots", false},
      {"admob.fill = 1.5", false},
      {"admob.fill = lots", false},
      {"admob.latency = -1", false},
      {"admob.fil = 1", false},
      {"applovin.fill.appOpen = 1", false},
      {"applovin.nullAd = interstitial", false},
      {"admob.neverCloses = interstitial,splash", false},
      {"admob.offThread = yes", false},
      {"admob.errorCode = 3.5", false},
      {"no equals sign", false},
      {"admob.errorMessage = No\x01fill", false},
  };
  for (const Case& c : cases) {
    SimulationScript s;
    std::string error;
    EXPECT_EQ(s.Set(c.setting, "--ads-set", &error), c.taken) << c.setting << ": " << error;
    if (!c.taken) {
      // rfind from position 0 can match only at the start, so the message must open with the
      // source name given to Set.
      EXPECT_EQ(error.rfind("--ads-set: ", 0), 0u) << error;
    }
  }
}

TEST(SimulationScript, AFileIsTakenWholeOrNotAtAllAndRoundTrips) {
  std::string path = ::testing::TempDir() + "/ads_script.txt";
  std::ofstream(path)
      << "# networks\nadmob.fill = 0.5  # half\n\napplovin.offThread = true\nadmob.latency = soon\n";
  SimulationScript s = Script({"admob.closeAfter = 2"});
  std::string error;
  EXPECT_FALSE(s.ReadFile(path, &error));
  EXPECT_EQ(error, path + ":5: admob.latency takes seconds from 0 to 86400, not \"soon\"");
  EXPECT_FALSE(s.Has("admob.fill"));  // nothing of the bad file was taken
  std::ofstream(path, std::ios::trunc) << "admob.fill = 0.5\napplovin.offThread = true\n";
  ASSERT_TRUE(s.ReadFile(path, &error)) << error;
  EXPECT_DOUBLE_EQ(s.Number("admob.fill", "interstitial", 1), 0.5);
  SimulationScript copy;
  ASSERT_TRUE(copy.Deserialise(s.Serialise(), &error)) << error;
  EXPECT_EQ(copy.values(), s.values());
  EXPECT_FALSE(s.ReadFile(path + ".missing", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// Each case gets its own platform with a latency of 0.5 s. An ad and an error are separate
// answers: nullAd gives neither, so a caller that checks only the error would take a missing ad
// for a loaded one.
TEST(AdMobSdk, LoadsAnswerAfterTheirLatencyAsScripted) {
  struct Case {
    std::vector<const char*> script;
    bool ad;
    int errorCode;  // -1: no error
    std::string message;
  } cases[] = {
      {{}, true, -1, ""},
      {{"admob.fill.interstitial = 0"}, false, 3, "No fill."},
      {{"admob.fill = 0", "admob.errorCode = 2", "admob.errorMessage = Network error."},
       false,
       2,
       "Network error."},
      {{"admob.nullAd = interstitial"}, false, -1, ""},
      {{"admob.fill.rewarded = 0"}, true, -1, ""},  // another format's fill
  };
  for (const Case& c : cases) {
    SimulationScript script;
    std::string error;
    for (const char* s : c.script) ASSERT_TRUE(script.Set(s, "test", &error)) << error;
    ASSERT_TRUE(script.Set("admob.latency = 0.5", "test", &error));
    Sim sim(script);
    bool answered = false;
    std::shared_ptr<FullScreenAd> ad;
    std::optional<LoadAdError> loadError;
    sim.platform.admob().LoadInterstitialAd("unit", {},
                                            [&](auto a, auto e) { answered = true, ad = a, loadError = e; });
    // 27 frames end at 0.45 s, short of the latency; the 6 frames after them reach 0.55 s and must
    // bring the answer.
    sim.Run(0.45);
    EXPECT_FALSE(answered);
    sim.Run(0.1);
    ASSERT_TRUE(answered);
    EXPECT_EQ(ad != nullptr, c.ad);
    EXPECT_EQ(loadError ? loadError->code : -1, c.errorCode);
    if (loadError) {
      EXPECT_EQ(loadError->GetMessage(), c.message);
    }
    if (ad) {
      EXPECT_TRUE(ad->CanShowAd());
    }
  }
}

// Forty loads at an even chance are written as a string of 1 and 0 in the order they are answered,
// so equal strings mean equal draws. Both digits must occur, or a fill setting that was ignored
// could pass the repeat check.
TEST(AdMobSdk, FillsRepeatForASeedAndDifferAcrossSeeds) {
  auto fills = [](uint32_t seed) {
    Sim sim(Script({"admob.fill = 0.5", "admob.latency = 0"}), seed);
    std::string pattern;
    for (int i = 0; i < 40; ++i)
      sim.platform.admob().LoadRewardedAd("u", {}, [&](auto ad, auto) { pattern += ad ? '1' : '0'; });
    sim.Run(0.1);
    return pattern;
  };
  EXPECT_EQ(fills(7), fills(7));
  EXPECT_NE(fills(7), fills(8));
  EXPECT_NE(fills(7).find('1'), std::string::npos);
  EXPECT_NE(fills(7).find('0'), std::string::npos);
}

// Notes an ad's events as texts, in the order they are raised, so a test can compare the whole
// sequence at once. The handlers hold this, so a Recorder must stay where it is for as long as a
// watched ad can raise events.
struct Recorder {
  std::vector<std::string> events;
  void Watch(FullScreenAd& ad) {
    ad.OnAdFullScreenContentOpened += [this] { events.push_back("opened"); };
    ad.OnAdFullScreenContentClosed += [this] { events.push_back("closed"); };
    ad.OnAdImpressionRecorded += [this] { events.push_back("impression"); };
    ad.OnAdClicked += [this] { events.push_back("clicked"); };
    ad.OnAdFullScreenContentFailed += [this](AdError e) { events.push_back("failed: " + e.message); };
    ad.OnAdPaid +=
        [this](AdValue v) { events.push_back("paid " + v.currencyCode + " " + std::to_string(v.value)); };
  }
};

TEST(AdMobSdk, AShownAdCoversTheScreenSendsTheAppAwayAndClosesOnce) {
  Sim sim(Script({"admob.closeAfter = 3", "admob.clicks = interstitial"}));
  std::vector<std::string> states;
  sim.platform.admob().AppStateChanged += [&](AppState s) { states.push_back(AppStateName(s)); };
  auto ad = sim.LoadInterstitial();
  ASSERT_TRUE(ad);
  Recorder r;
  r.Watch(*ad);
  ad->Show();
  EXPECT_FALSE(ad->CanShowAd());
  sim.Run(0.1);
  EXPECT_EQ(r.events, (std::vector<std::string>{"opened", "impression", "paid USD 1000", "clicked"}));
  auto shown = sim.platform.visibleAds();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].fullScreen);
  EXPECT_EQ(shown[0].format, "interstitial");
  EXPECT_EQ(shown[0].width, 1920);
  EXPECT_EQ(states, std::vector<std::string>{"Background"});
  // With the 0.1 s already run this makes 3.1 s, just past the closeAfter of 3.
  sim.Run(3);
  EXPECT_EQ(r.events.back(), "closed");
  EXPECT_TRUE(sim.platform.visibleAds().empty());
  EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground"}));
  r.events.clear();
  ad->Show();  // a shown ad is spent
  sim.Run(0.1);
  EXPECT_EQ(r.events, std::vector<std::string>{"failed: The ad has already been shown."});
}

TEST(AdMobSdk, ScriptedFaultsOfShownAds) {
  {  // closed by the player, but the close is never reported
    Sim sim(Script({"admob.neverCloses = interstitial", "admob.closeAfter = 0"}));
    auto ad = sim.LoadInterstitial();
    Recorder r;
    r.Watch(*ad);
    ad->Show();
    // Half a minute passes and the ad is still up; only PressClose removes it. The game gets no
    // closed event even then, so code that waits for one would wait forever.
    sim.Run(30);
    ASSERT_EQ(sim.platform.visibleAds().size(), 1u);  // stays until its close button
    sim.platform.PressClose(sim.platform.visibleAds()[0].id);
    sim.Run(1);
    EXPECT_TRUE(sim.platform.visibleAds().empty());
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "closed"), 0);
  }
  {  // fails to show: never on the screen
    Sim sim(Script({"admob.showFails = interstitial"}));
    auto ad = sim.LoadInterstitial();
    Recorder r;
    r.Watch(*ad);
    ad->Show();
    sim.Run(0.5);
    EXPECT_TRUE(sim.platform.visibleAds().empty());
    EXPECT_EQ(r.events, std::vector<std::string>{"failed: The simulated ad failed to show."});
  }
  {  // a rewarded ad grants its reward before it reports the close; a destroyed ad vanishes silently
    Sim sim;
    std::vector<std::shared_ptr<FullScreenAd>> ads;
    for (int i = 0; i < 2; ++i)
      sim.platform.admob().LoadRewardedAd("rv", {}, [&](auto a, auto) { ads.push_back(a); });
    sim.Run(1);
    ASSERT_EQ(ads.size(), 2u);
    Recorder r;
    r.Watch(*ads[0]);
    ads[0]->Show([&](Reward reward) {
      r.events.push_back("reward " + std::to_string(static_cast<int>(reward.amount)));
    });
    // Six seconds are enough for a rewarded ad on the default script to open, grant its reward and
    // close. The second ad gets the same time below, so its missing close comes from Destroy and
    // not from too short a wait.
    sim.Run(6);
    EXPECT_EQ(r.events.back(), "closed");
    EXPECT_EQ(r.events[r.events.size() - 2], "reward 10");
    Recorder silent;
    silent.Watch(*ads[1]);
    ads[1]->Show();
    sim.Run(0.1);
    ads[1]->Destroy();
    sim.Run(6);
    EXPECT_TRUE(sim.platform.visibleAds().empty());
    EXPECT_EQ(std::count(silent.events.begin(), silent.events.end(), "closed"), 0);
  }
}

// An ad or a view the game still holds when the platform goes (the end of a run) answers as empty.
TEST(AdMobSdk, AdsOutlivingThePlatformTurnInert) {
  std::shared_ptr<FullScreenAd> ad;
  std::shared_ptr<BannerView> view;
  {
    Sim sim;
    ad = sim.LoadInterstitial();
    view = sim.platform.admob().CreateBannerView("b", AdSize::Banner(), AdPosition::Top);
  }
  ASSERT_TRUE(ad);
  EXPECT_FALSE(ad->CanShowAd());
  // These calls have nothing to check but that they return: with the platform gone they must do
  // nothing rather than reach into freed memory.
  ad->Show();
  ad->Destroy();
  view->LoadAd({});
  view->Hide();
  view->Destroy();
}

// Three views cover three ends of a load: the top banner fills, the medium rectangle counts as
// mrec and fails through its fill of 0, and the custom size is destroyed while still waiting.
TEST(AdMobSdk, BannersShowAsStripsAtTheirPlaceOnceLoaded) {
  Sim sim(Script({"admob.fill.mrec = 0"}));
  auto& sdk = sim.platform.admob();
  auto top = sdk.CreateBannerView("banner-unit", AdSize::Banner(), AdPosition::Top);
  auto native = sdk.CreateBannerView("native-unit", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  auto tablet = sdk.CreateBannerView("tablet-unit", AdSize::Custom(360, 300), AdPosition::BottomLeft);
  int loaded = 0;
  std::vector<int> failures;
  top->OnBannerAdLoaded += [&] { ++loaded; };
  native->OnBannerAdLoadFailed += [&](LoadAdError e) { failures.push_back(e.code); };
  top->LoadAd({});
  native->LoadAd({});
  tablet->LoadAd({});
  tablet->Destroy();  // before its answer: it never shows and never reports
  EXPECT_TRUE(sim.platform.visibleAds().empty());
  sim.Run(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(failures, std::vector<int>{3});
  auto shown = sim.platform.visibleAds();
  ASSERT_EQ(shown.size(), 1u);  // the default device: 1920 x 1080 at 160 dots per inch
  EXPECT_EQ(shown[0].format, "banner");
  EXPECT_FALSE(shown[0].fullScreen);
  // At 160 dots per inch one density-independent unit is one pixel, so the 320 x 50 banner keeps
  // its size and is centred at x = 800.
  EXPECT_FLOAT_EQ(shown[0].x, (1920 - 320) / 2.0f);
  EXPECT_FLOAT_EQ(shown[0].y, 0);
  EXPECT_FLOAT_EQ(shown[0].width, 320);
  EXPECT_FLOAT_EQ(shown[0].height, 50);
  top->Hide();
  EXPECT_TRUE(sim.platform.visibleAds().empty());
  top->Show();
  EXPECT_EQ(sim.platform.visibleAds().size(), 1u);
  top->Destroy();
  EXPECT_TRUE(sim.platform.visibleAds().empty());
}

// Events here belong to the SDK and carry the unit id, so the interstitial and rewarded handlers
// can share one list and still be told apart.
TEST(AppLovinSdk, InitialisesLoadsAndShowsPerUnit) {
  Sim sim(Script({"applovin.initLatency = 3", "applovin.closeAfter = 2"}));
  auto& sdk = sim.platform.applovin();
  std::vector<std::string> events;
  auto log = [&events](const char* what) {
    return [&events, what](std::string unit, applovin::AdInfo) {
      events.push_back(std::string(what) + " " + unit);
    };
  };
  sdk.Interstitial.OnAdLoadedEvent += log("loaded");
  sdk.Interstitial.OnAdDisplayedEvent += log("displayed");
  sdk.Interstitial.OnAdHiddenEvent += log("hidden");
  sdk.Interstitial.OnAdLoadFailedEvent += [&](std::string unit, applovin::ErrorInfo e) {
    events.push_back("failed " + unit + " " + std::to_string(e.code));
  };
  sdk.Rewarded.OnAdReceivedRewardEvent +=
      [&](std::string, applovin::Reward r, applovin::AdInfo) { events.push_back("reward " + r.label); };
  sdk.Rewarded.OnAdHiddenEvent += log("hidden");
  bool initialised = false;
  sdk.OnSdkInitializedEvent +=
      [&](applovin::SdkConfiguration c) { initialised = c.isSuccessfullyInitialized; };
  // A load before initialisation is answered with a failure for its unit, seen below as -5601, and
  // is not kept for later.
  sdk.LoadInterstitial("inter");  // too early
  sdk.SetSdkKey("key");
  sdk.InitializeSdk();
  sim.Run(2.9);
  EXPECT_FALSE(initialised);
  sim.Run(0.2);
  EXPECT_TRUE(initialised);
  sdk.LoadInterstitial("inter");
  sdk.LoadInterstitial("inter");  // already loading: one load
  sdk.LoadRewardedAd("rv");
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  sim.Run(1);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
  EXPECT_FALSE(sdk.IsInterstitialReady("other"));
  sdk.ShowInterstitial("inter");
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  sim.Run(0.1);
  EXPECT_EQ(sim.platform.visibleAds().size(), 1u);
  sim.Run(2);
  sdk.ShowRewardedAd("rv");
  sim.Run(3);
  // Two loads of inter give one loaded event. The rewarded unit's load and display are absent
  // because no handler was added for them.
  EXPECT_EQ(events, (std::vector<std::string>{"failed inter -5601", "loaded inter", "displayed inter",
                                              "hidden inter", "reward coins", "hidden rv"}));
  EXPECT_TRUE(sim.platform.visibleAds().empty());
}

TEST(AppLovinSdk, WithoutAKeyInitialisationFailsAndBannersWaitForShow) {
  Sim sim;
  auto& sdk = sim.platform.applovin();
  // Starts as true so that the false checked below can only come from the event: a failed start is
  // still reported.
  bool ok = true;
  sdk.OnSdkInitializedEvent += [&](applovin::SdkConfiguration c) { ok = c.isSuccessfullyInitialized; };
  sdk.InitializeSdk();
  sim.Run(1);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(sdk.IsInitialized());

  Sim keyed;
  auto& max = keyed.platform.applovin();
  max.SetSdkKey("key");
  max.InitializeSdk();
  keyed.Run(1);
  // Creating the view also starts its load; nothing else asks for one.
  max.CreateMRec("mrec", applovin::BannerPosition::CenterLeft);
  keyed.Run(1);
  EXPECT_TRUE(keyed.platform.visibleAds().empty());  // loaded, not asked to show
  max.ShowMRec("mrec");
  auto shown = keyed.platform.visibleAds();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FLOAT_EQ(shown[0].x, 0);
  EXPECT_FLOAT_EQ(shown[0].y, (1080 - 250) / 2.0f);
  max.HideMRec("mrec");
  EXPECT_TRUE(keyed.platform.visibleAds().empty());
}

// Game state touched only through the main-thread queue: under ThreadSanitizer any handler that
// wrote it from the SDK thread directly would be reported as a race.
TEST(SimulatedPlatform, OffThreadCallbacksReachTheGameOnlyThroughTheQueueFrameForFrame) {
  auto run = [] {
    Sim sim(Script({"admob.offThread = true", "admob.latency = 0.26", "admob.closeAfter = 1"}));
    std::thread::id main = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    int gameState = 0;  // plain: the main thread alone may touch it
    std::vector<int> frames;
    // Time is a running sum of 1/60, so it is rounded: a truncated 16.999 would name the wrong
    // frame.
    auto frame = [&sim] { return static_cast<int>(std::lround(sim.t * 60)); };
    for (int i = 0; i < 20; ++i)
      sim.platform.admob().LoadInterstitialAd("u", {}, [&, main](std::shared_ptr<FullScreenAd> ad, auto) {
        if (std::this_thread::get_id() != main) ++offMain;
        // Moves the work to the main thread. The ad is captured by value because the callback's
        // parameter is gone by the time the queue runs this.
        AdMobSdk::ExecuteInUpdate([&, ad] {
          EXPECT_TRUE(MainThreadQueue::OnMainThread());
          ++gameState;
          frames.push_back(frame());
          ad->OnAdFullScreenContentClosed +=
              OnMainThread<>([&] { gameState += 100, frames.push_back(frame()); });
          // Only the first of the 20 queued loads sees 1, so one ad is shown and closes once: the
          // state ends at 20 + 100 = 120, and 20 + 1 = 21 frames are noted.
          if (gameState == 1) ad->Show();
        });
      });
    sim.Run(3);
    EXPECT_EQ(offMain, 20);
    EXPECT_EQ(gameState, 120);
    return frames;
  };
  std::vector<int> first = run();
  ASSERT_EQ(first.size(), 21u);
  EXPECT_EQ(first[0],
            17);  // answered at the first frame past 0.26 s (the 16th), run by the queue at the next
  // A second run with the same seed must land on the same frames, however the operating system
  // schedules the threads.
  EXPECT_EQ(run(), first);
}

TEST(GameServiceAndBridge, AnswerAsTheDeviceWould) {
  {
    Sim sim;
    std::vector<bool> answers;
    sim.platform.gameService().ReportProgress("ach", 100.0, [&](bool ok) { answers.push_back(ok); });
    // Signing in comes after the first report but before a frame runs; that report still answers
    // false, so what counts is the state when it was made.
    sim.platform.gameService().SetSignedIn(true);
    sim.platform.gameService().ReportScore(61234, "board", [&](bool ok) { answers.push_back(ok); });
    sim.Run(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_EQ(sim.platform.gameService().reports().size(), 2u);
    EXPECT_EQ(sim.platform.gameService().reports()[1].value, 61234);
    std::string failure;
    EXPECT_FALSE(sim.platform.android().HasLaunchIntent("com.maker.one", &failure));
    EXPECT_EQ(failure, "no Android platform bridge on this device");
  }
  Sim device(Script({"android.bridge = true", "android.installed = com.maker.one",
                     "gameService.signedIn = true", "gameService.reportsFail = true"}));
  std::string failure;
  EXPECT_EQ(device.platform.android().HasLaunchIntent("com.maker.one", &failure), std::optional<bool>(true));
  // Compared with a filled optional because false inside one is an answer, namely not installed;
  // as a condition it would count as true, since it holds a value.
  EXPECT_EQ(device.platform.android().HasLaunchIntent("com.maker.two", &failure), std::optional<bool>(false));
  // Starts as true, so the false must come from the callback; the player is signed in here and
  // only reportsFail refuses the report.
  bool answer = true;
  device.platform.gameService().ReportProgress("ach", 100, [&](bool ok) { answer = ok; });
  device.Run(1);
  EXPECT_FALSE(answer);
}

}  // namespace
