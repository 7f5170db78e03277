#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/SimulationScript.h"

namespace engine {

class AdMobSdk;
class AppLovinSdk;
class GameService;
class AndroidBridge;
class ConsentService;
class NotificationService;

// Where a simulated ad sits on the screen. Banner sizes are in density-independent pixels (160 per
// inch), as the SDKs take them.
enum class ScreenSpot {
  FullScreen,
  Top,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Center,
  CenterLeft
};

// The mobile services a desktop lacks, simulated: the two ad SDKs, the game service, the Android
// bridge, the consent form and local notifications. Each acts as its real counterpart would for the game code
// (answers arrive later, some loads do not fill, an ad shows on top of the game until it closes), as its
// script says, and repeatably: the only clock is the engine's real-time clock (fixed frames in headless runs)
// and the only chance the platform's own generator, seeded from the run's seed, so a seeded run draws the
// same fills without touching the engine's generator.
//
// Threads: SDK state changes only on the main thread, in Poll(). A service scripted to call back off
// the main thread hands each callback to the platform's SDK thread, which runs only the handlers the
// game registered; those must forward to the game through MainThreadQueue (OnMainThread() wraps a
// handler so). The next Poll() first waits for the SDK thread to finish what it was handed, then runs
// the queue, and only then hands it more, so a scripted run stays the same frame for frame.
class SimulatedPlatform : public EngineSystem {
 public:
  explicit SimulatedPlatform(SimulationScript script = {}, uint32_t seed = 0);
  ~SimulatedPlatform() override;
  SimulatedPlatform(const SimulatedPlatform&) = delete;
  SimulatedPlatform& operator=(const SimulatedPlatform&) = delete;

  // The most recently created platform still alive; null when none.
  static SimulatedPlatform* current();

  AdMobSdk& admob() { return *admob_; }
  AppLovinSdk& applovin() { return *applovin_; }
  GameService& gameService() { return *gameService_; }
  AndroidBridge& android() { return *android_; }
  ConsentService& consent() { return *consent_; }
  NotificationService& notifications() { return *notifications_; }
  const SimulationScript& script() const { return script_; }

  // The frame's turn, on the main thread: waits for the callbacks handed to the SDK thread before,
  // runs the main-thread queue (what was posted since the last turn), then every scheduled answer due
  // by `now` (seconds of the real-time clock) in order. BeginFrame() polls with the engine's real time.
  void Poll(double now);
  void BeginFrame() override;
  double now() const { return now_; }

  // What the simulated ads show now, bottom-most first, in screen pixels (origin top left), for the
  // pass that draws them: full-screen ads a "Test Ad" page with a close button, banners a strip.
  struct VisibleAd {
    uint64_t id = 0;
    std::string network;  // "AdMob", "AppLovin"
    std::string format;   // a script format name: "banner", "interstitial", ...
    std::string unit;
    bool fullScreen = false;
    float x = 0, y = 0, width = 0, height = 0;
  };
  std::vector<VisibleAd> visibleAds() const;
  bool fullScreenShowing() const;
  // The close button of a full-screen ad (the player's press, or a test's).
  void PressClose(uint64_t id);
  // A press on the ad itself: the SDK records a click.
  void PressAd(uint64_t id);
  // The application went to the background or came back (window focus, a full-screen ad on top).
  void SetApplicationForeground(bool foreground);

  // For the services: run `onMain` (state change, main thread) and then `deliver` (the game's
  // callbacks, on the SDK thread when `offThread`) once `delay` seconds have passed.
  void Schedule(double delay, bool offThread, std::function<void()> onMain,
                std::function<void()> deliver = {});
  // Puts an ad on the screen; `onClose` runs on the main thread when its close button is pressed,
  // `onPress` when the ad itself is. Returns its id for Hide().
  uint64_t ShowOnScreen(VisibleAd ad, ScreenSpot spot, std::function<void()> onClose,
                        std::function<void()> onPress);
  void HideFromScreen(uint64_t id);
  // A draw in 0..1 from the platform's generator (fills).
  double Chance();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  SimulationScript script_;
  double now_ = 0;
  std::unique_ptr<AdMobSdk> admob_;
  std::unique_ptr<AppLovinSdk> applovin_;
  std::unique_ptr<GameService> gameService_;
  std::unique_ptr<AndroidBridge> android_;
  std::unique_ptr<ConsentService> consent_;
  std::unique_ptr<NotificationService> notifications_;
  SimulatedPlatform* previous_ = nullptr;
};

}  // namespace engine
