#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/platform/AdMobSdk.h"

namespace ads {

// Drives every AdMob format through the AdMob SDK: the top banner (standard, smart, adaptive), the
// medium-rectangle "native" banner, two interstitial slots, a rewarded ad, a rewarded interstitial and
// the app-open ad. It keeps one loaded ad per full-screen format, reloads after every show and on
// request, puts the in-house ad of the same place up when a banner fails, and honours the memory gate.
// The façade decides when and in which order formats are shown.
//
// The SDK may call back on a thread of its own: every handler goes through the main-thread queue
// first, and holds the adapter weakly, so a callback after the adapter is gone does nothing.
class AdmobAdsManager : public engine::Component, public engine::RegisteredInstance<AdmobAdsManager> {
 public:
  using Clock = std::chrono::system_clock;

  bool ShowDebug = false;
  bool CanShowAppOpen = true;  // app-open permission
  std::shared_ptr<engine::admob::BannerView> bannerView;
  std::shared_ptr<engine::admob::BannerView> AdaptivebannerView;
  std::shared_ptr<engine::admob::BannerView> NativebannerView;
  std::shared_ptr<engine::admob::InterstitialAd> interstitial;
  std::shared_ptr<engine::admob::InterstitialAd> secondinterstitial;
  bool RewardedAdLoaded = false;
  std::shared_ptr<engine::admob::RewardedAd> rewardedAd;
  std::shared_ptr<engine::admob::RewardedInterstitialAd> rewardedInterstitialAd;
  bool RewardedInterstitialAdLoaded = false;
  Clock::time_point appOpenExpireTime{};
  Clock::duration APPOPEN_TIMEOUT = std::chrono::hours(4);
  std::shared_ptr<engine::admob::AppOpenAd> appOpenAd;

  // The local clock the app-open expiry is measured on; tests put a fake one here.
  static inline std::function<Clock::time_point()> Now = [] { return Clock::now(); };

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void RequestBanner();
  void RequestAdaptiveBanner();
  void HideBanner();
  void RequestNativeBanner();
  void HideNativeBanner();
  engine::Routine ShowInHouseBanner();
  engine::Routine ShowInHouseAdaptiveBanner();
  engine::Routine ShowNativeInhouse();

  void LoadInterstitial();
  void LoadSecondInterstitial();
  void LoadRewardedAd();
  void LoadRewardedInterstitial();
  void LoadAppOpenAd();
  void DestroyAppOpenAd();
  void ShowInterstitial();
  void ShowSecondInterstitial();
  void ShowRewardedAd();
  void ShowRewardedInterstitial();
  void ShowAppOpenAd();

  bool isInterstitialLoaded() const;
  bool isSecondInterstitialLoaded() const;
  bool isRewardedLoaded() const { return RewardedAdLoaded; }
  bool isRewardedInterstitialLoaded() const { return RewardedInterstitialAdLoaded; }
  bool NativeStatus() const { return NativebannerView != nullptr; }
  bool IsAppOpenAdAvailable() const;

  // Stops a running loading routine and starts a new one; sets the time scale to 1.
  void LoadAds();
  bool loadingRunning() const;

  void AdmobLog(const std::string& str) const;
  void ClearMemory() {}  // nothing is garbage collected, assets go with their last user
  engine::admob::AdRequest CreateRequest() const { return {}; }
  void InitializeAdmob();
  void HandleInitCompleteAction(engine::admob::InitializationStatus) {}
  void InitializeAppOpen();
  // The foreground hook; may run on the SDK's thread, so it only logs and queues.
  static void OnAppStateChanged(engine::admob::AppState state);

  static void Describe(engine::TypeBuilder<AdmobAdsManager>& t) { ENGINE_FIELDS(t, ShowDebug); }

  struct Texts;

 private:
  engine::Routine LoadingAds();
  engine::Routine LoadAppOpenLater();
  // The AdMob formats' top-up, shared with the AppLovin adapter's loading routine.
  friend class AppLovinAdsManager;
  void TopUp();
  void LoadSlot(std::shared_ptr<engine::admob::InterstitialAd> AdmobAdsManager::*slot);
  void ShowSlot(const std::shared_ptr<engine::admob::InterstitialAd>& slot);
  void SubscribeBanner(engine::admob::BannerView& view, const char* what,
                       engine::Routine (AdmobAdsManager::*onFail)(), void (*onLoaded)());
  void StoreRewarded(std::shared_ptr<engine::admob::FullScreenAd> ad,
                     const std::optional<engine::admob::LoadAdError>& error, const Texts& t,
                     std::shared_ptr<engine::admob::FullScreenAd> AdmobAdsManager::*slot,
                     bool AdmobAdsManager::*loaded);
  // Wraps a handler so it runs on the main thread, and only while this adapter lives.
  template <typename... Args, typename F>
  std::function<void(Args...)> Main(F handler);

  engine::RoutineHandle loading_;
  engine::AdMobSdk* appStateSdk_ = nullptr;
  int appStateHandler_ = 0;
};

}  // namespace ads
