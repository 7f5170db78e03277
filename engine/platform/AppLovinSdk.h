#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/SdkEvent.h"

namespace engine {

class SimulatedPlatform;

// The AppLovin MAX SDK as the game uses it, simulated (see SimulatedPlatform). Ad units are plain
// strings; each unit holds at most one loaded ad. Main thread only, except the events, which an
// off-thread script raises on the SDK thread.
namespace applovin {

struct AdInfo {
  AdInfo() = default;
  explicit AdInfo(std::string unit) : adUnitIdentifier(std::move(unit)) {}
  std::string adUnitIdentifier;
  std::string networkName = "AppLovin (simulated)";
  std::string placement;
  double revenue = 0;  // in dollars
};

struct ErrorInfo {
  int code = 0;
  std::string message;
  std::string ToString() const;  // "[ErrorInfo code: 204, message: No Fill]"
};

struct Reward {
  std::string label;
  int amount = 0;
};

struct SdkConfiguration {
  bool isSuccessfullyInitialized = true;
};

enum class BannerPosition {
  TopCenter,
  TopLeft,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomCenter,
  BottomLeft,
  BottomRight
};

// The events of one full-screen format, raised with the ad unit.
struct FullScreenEvents {
  SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
  SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdDisplayedEvent;
  SdkEvent<std::string, AdInfo> OnAdClickedEvent;
  SdkEvent<std::string, AdInfo> OnAdHiddenEvent;
  SdkEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
  SdkEvent<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;  // rewarded ads only
};

// The events of a banner or medium rectangle.
struct AdViewEvents {
  SdkEvent<std::string, AdInfo> OnAdLoadedEvent;
  SdkEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
  SdkEvent<std::string, AdInfo> OnAdClickedEvent;
  SdkEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
  SdkEvent<std::string, AdInfo> OnAdExpandedEvent;
  SdkEvent<std::string, AdInfo> OnAdCollapsedEvent;
};

}  // namespace applovin

class AppLovinSdk {
 public:
  explicit AppLovinSdk(SimulatedPlatform& platform);
  ~AppLovinSdk();

  static AppLovinSdk* current();

  void SetSdkKey(const std::string& key) { sdkKey_ = key; }
  const std::string& sdkKey() const { return sdkKey_; }
  // Completes after the scripted initialisation latency with OnSdkInitializedEvent. Without an SDK
  // key the configuration reports a failed initialisation and every later load fails.
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  SdkEvent<applovin::SdkConfiguration> OnSdkInitializedEvent;

  void LoadInterstitial(const std::string& unit);
  bool IsInterstitialReady(const std::string& unit) const;
  void ShowInterstitial(const std::string& unit);
  void LoadRewardedAd(const std::string& unit);
  bool IsRewardedAdReady(const std::string& unit) const;
  void ShowRewardedAd(const std::string& unit);

  // A banner loads as soon as it is created and is on the screen while shown and loaded.
  void CreateBanner(const std::string& unit, applovin::BannerPosition position);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void DestroyBanner(const std::string& unit);
  void CreateMRec(const std::string& unit, applovin::BannerPosition position);
  void ShowMRec(const std::string& unit);
  void HideMRec(const std::string& unit);
  void DestroyMRec(const std::string& unit);

  void ShowMediationDebugger();
  bool mediationDebuggerShown() const { return debuggerShown_; }

  applovin::FullScreenEvents Interstitial;
  applovin::FullScreenEvents Rewarded;
  applovin::AdViewEvents Banner;
  applovin::AdViewEvents MRec;

  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  struct Unit {
    enum class State { Empty, Loading, Ready, Showing } state = State::Empty;
    uint64_t generation = 0;
    uint64_t screenId = 0;
    bool shown = false;  // views: ShowBanner/ShowMRec was asked
    applovin::BannerPosition position = applovin::BannerPosition::TopCenter;
  };
  enum class Kind { Interstitial, Rewarded, Banner, MRec };
  static const char* FormatName(Kind kind);
  Unit& UnitOf(Kind kind, const std::string& unit);
  const Unit* FindUnit(Kind kind, const std::string& unit) const;
  void Load(Kind kind, const std::string& unit);
  void Show(Kind kind, const std::string& unit);
  void Close(Kind kind, const std::string& unit, uint64_t generation);
  void UpdateView(Kind kind, const std::string& unit);
  applovin::FullScreenEvents& EventsOf(Kind kind) {
    return kind == Kind::Interstitial ? Interstitial : Rewarded;
  }
  applovin::AdViewEvents& ViewEventsOf(Kind kind) { return kind == Kind::Banner ? Banner : MRec; }
  bool offThread() const;

  SimulatedPlatform& platform_;
  std::string sdkKey_;
  std::map<std::pair<int, std::string>, Unit> units_;
  std::vector<std::string> calls_;
  bool initialized_ = false, initializing_ = false, initFailed_ = false;
  bool debuggerShown_ = false;
  uint64_t nextGeneration_ = 0;  // across units, so a recreated unit never takes a stale answer
};

}  // namespace engine
