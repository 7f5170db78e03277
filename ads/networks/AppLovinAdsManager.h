#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/platform/AppLovinSdk.h"

namespace ads {

// Drives the AppLovin MAX formats: an interstitial and a rewarded ad for the façade, and a top banner
// and a medium rectangle for UI controls. It initialises the SDK 3 s of real time after start (never on
// a low-memory device), keeps one ad of each full-screen format loaded and reloads after every show; its
// loading routine also tops up AdMob. It owns the switch of the AdMob adapter's app-open permission.
//
// Handlers run on the main thread (the SDK may raise its events elsewhere) and only while this adapter
// lives.
class AppLovinAdsManager : public engine::Component, public engine::RegisteredInstance<AppLovinAdsManager> {
 public:
  bool ShowDebug = false;
  std::string bannerAdUnitId;
  std::string mrecAdUnitId;
  bool NativeState = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Sets the AdMob adapter's app-open permission.
  void AppOpenState(bool status);
  bool isInterstitialLoaded() const;
  bool isRewardedLoaded() const;
  void ShowInterstitial();
  void ShowRewardedAd();
  void LoadInterstitial();
  void LoadRewardedAd();
  // Stops a running loading routine and starts a new one (the time scale is left alone).
  void LoadAds();
  bool loadingRunning() const;

  void ShowBanner();
  void HideBanner();
  void ShowNativeBanner();
  void HideNativeBanner();
  bool NativeStatus() const { return NativeState; }
  void OpenDebugger();

  engine::Routine Init();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  engine::Routine ShowInHouseBanner();
  engine::Routine ShowInHouseNative();
  void Logger(const std::string& str) const;
  void ClearMemory() {}

  // The AppLovin step of the AdMob adapter's loading routine.
  void TopUpForAdmob();

  void OnInterstitialLoadedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& unit, const engine::applovin::ErrorInfo& error);
  void OnInterstitialDisplayedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnInterstitialClickedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnInterstitialHiddenEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& unit, const engine::applovin::ErrorInfo& error,
                                            const engine::applovin::AdInfo& info);
  void OnRewardedAdLoadedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const engine::applovin::ErrorInfo& error);
  void OnRewardedAdDisplayedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnRewardedAdRevenuePaidEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnRewardedAdHiddenEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const engine::applovin::ErrorInfo& error,
                                        const engine::applovin::AdInfo& info);
  // The game grants nothing for a reward.
  void OnRewardedAdReceivedRewardEvent(const std::string&, const engine::applovin::Reward&,
                                       const engine::applovin::AdInfo&) {}
  void OnBannerAdLoadedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnBannerAdLoadFailedEvent(const std::string& unit, const engine::applovin::ErrorInfo& error);
  void OnBannerAdClickedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnBannerAdRevenuePaidEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnBannerAdExpandedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnBannerAdCollapsedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnMRecAdLoadedEvent(const std::string& unit, const engine::applovin::AdInfo& info);
  void OnMRecAdLoadFailedEvent(const std::string& unit, const engine::applovin::ErrorInfo& error);
  void OnMRecAdClickedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnMRecAdRevenuePaidEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnMRecAdExpandedEvent(const std::string&, const engine::applovin::AdInfo&) {}
  void OnMRecAdCollapsedEvent(const std::string&, const engine::applovin::AdInfo&) {}

  static void Describe(engine::TypeBuilder<AppLovinAdsManager>& t) {
    ENGINE_FIELDS(t, ShowDebug, bannerAdUnitId, mrecAdUnitId);
  }

 private:
  engine::Routine LoadingAds();
  // Adds a handler to an SDK event, on the main thread and while this adapter lives; removed on destroy.
  template <typename... Args>
  void Handle(engine::SdkEvent<Args...>& event,
              void (AppLovinAdsManager::*handler)(const std::decay_t<Args>&...));

  engine::RoutineHandle loading_;
  std::vector<std::function<void()>> unsubscribe_;
  engine::AppLovinSdk* subscribed_ = nullptr;
  bool initHandled_ = false;
  bool interstitialHandled_ = false, rewardedHandled_ = false, bannerHandled_ = false, mrecHandled_ = false;
};

}  // namespace ads
