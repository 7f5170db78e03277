/*
 * Runs AppLovin ads from SDK start-up to reload, with in-house windows standing in for banners
 * that fail to load. Start launches Init, whose SDK event attaches the full-screen handlers and
 * requests the first ads. From then on the events drive the flow: a displayed ad withdraws the
 * app-open permission, and a hidden or failed one runs LoadAds, which reloads and gives the
 * permission back. Banner and rectangle handlers are attached on their first show instead. Each
 * attached handler leaves a remover in a shared list that OnDestroy runs.
 */
#include "ads/networks/AppLovinAdsManager.h"

#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/InHouse.h"
#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"

using namespace engine;
using namespace engine::applovin;

namespace ads {

namespace {
using Slot = inhouse::Slot;
// Looked up afresh on every use instead of being kept, so callers must handle null.
AppLovinSdk* Sdk() { return AppLovinSdk::current(); }
bool HaveMemory() { return !LowMemoryDevice(); }
}  // namespace

// The decayed parameter types cannot be deduced, so Args comes from the event alone and handlers
// can take const references whatever the event passes.
template <typename... Args>
void AppLovinAdsManager::Handle(SdkEvent<Args...>& event,
                                void (AppLovinAdsManager::*handler)(const std::decay_t<Args>&...)) {
  Ref<AppLovinAdsManager> self(this);
  // The callback holds a Ref, not a bare this: a call queued for the main thread may run after the
  // adapter is destroyed, and then finds null.
  int id = event.Add(OnMainThread<Args...>([self, handler](Args... args) {
    if (AppLovinAdsManager* a = self.get()) (a->*handler)(args...);
  }));
  // Remembers which SDK owns the event, because the remover below refers to that event and may run
  // only while the same SDK is current.
  subscribed_ = Sdk();
  unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

void AppLovinAdsManager::Awake() { RegisterInstance(this); }

void AppLovinAdsManager::Start() {
  // An adapter that is not the registered instance stays idle, so two of them do not both
  // initialise the SDK.
  if (Instance() != this) return;
  StartCoroutine(Init());
}

void AppLovinAdsManager::OnDestroy() {
  // The SDK outlives scenes; it must not keep handlers of a gone adapter (unless it went first).
  if (subscribed_ && subscribed_ == Sdk())
    for (auto& remove : unsubscribe_) remove();
  // When the SDK has gone or changed, the removers are dropped without being called, since they
  // point into the old one.
  unsubscribe_.clear();
}

void AppLovinAdsManager::Logger(const std::string& str) const {
  if (ShowDebug) Log::Info(str);
}

// Each early exit leaves the SDK uninitialised, and the load methods then refuse to request
// anything.
Routine AppLovinAdsManager::Init() {
  co_await WaitForSecondsRealtime(3.0f);
  if (LowMemoryDevice()) co_return;
  AppLovinSdk* sdk = Sdk();
  if (!sdk) co_return;
  // The flag keeps a second run of Init from attaching the handler again, which would initialise
  // both formats twice for one event.
  if (!initHandled_) {
    initHandled_ = true;
    Ref<AppLovinAdsManager> self(this);
    // Attached before InitializeSdk is called, so the event cannot be missed. It does by hand what
    // Handle does, because the callback is a lambda and not a member function.
    int id = sdk->OnSdkInitializedEvent.Add(OnMainThread<SdkConfiguration>([self](SdkConfiguration) {
      if (AppLovinAdsManager* a = self.get()) {
        a->InitializeInterstitialAds();
        a->InitializeRewardedAds();
      }
    }));
    subscribed_ = sdk;
    unsubscribe_.push_back([sdk, id] { sdk->OnSdkInitializedEvent.Remove(id); });
  }
  sdk->SetSdkKey(AddIds::ApplovinSdkKey);
  sdk->InitializeSdk();
  Logger("Initializing");
}

void AppLovinAdsManager::InitializeInterstitialAds() {
  AppLovinSdk* sdk = Sdk();
  if (!sdk) return;
  // Handlers go on once and ahead of the first load, so its result is already listened for; a
  // repeated call only requests a load.
  if (!interstitialHandled_) {
    interstitialHandled_ = true;
    auto& e = sdk->Interstitial;
    Handle(e.OnAdLoadedEvent, &AppLovinAdsManager::OnInterstitialLoadedEvent);
    Handle(e.OnAdLoadFailedEvent, &AppLovinAdsManager::OnInterstitialLoadFailedEvent);
    Handle(e.OnAdDisplayedEvent, &AppLovinAdsManager::OnInterstitialDisplayedEvent);
    Handle(e.OnAdClickedEvent, &AppLovinAdsManager::OnInterstitialClickedEvent);
    Handle(e.OnAdHiddenEvent, &AppLovinAdsManager::OnInterstitialHiddenEvent);
    Handle(e.OnAdDisplayFailedEvent, &AppLovinAdsManager::OnInterstitialAdFailedToDisplayEvent);
  }
  LoadInterstitial();
}

void AppLovinAdsManager::InitializeRewardedAds() {
  AppLovinSdk* sdk = Sdk();
  if (!sdk) return;
  if (!rewardedHandled_) {
    rewardedHandled_ = true;
    auto& e = sdk->Rewarded;
    Handle(e.OnAdLoadedEvent, &AppLovinAdsManager::OnRewardedAdLoadedEvent);
    Handle(e.OnAdLoadFailedEvent, &AppLovinAdsManager::OnRewardedAdLoadFailedEvent);
    Handle(e.OnAdDisplayedEvent, &AppLovinAdsManager::OnRewardedAdDisplayedEvent);
    Handle(e.OnAdClickedEvent, &AppLovinAdsManager::OnRewardedAdClickedEvent);
    Handle(e.OnAdRevenuePaidEvent, &AppLovinAdsManager::OnRewardedAdRevenuePaidEvent);
    Handle(e.OnAdHiddenEvent, &AppLovinAdsManager::OnRewardedAdHiddenEvent);
    Handle(e.OnAdDisplayFailedEvent, &AppLovinAdsManager::OnRewardedAdFailedToDisplayEvent);
    Handle(e.OnAdReceivedRewardEvent, &AppLovinAdsManager::OnRewardedAdReceivedRewardEvent);
  }
  LoadRewardedAd();
}

// Without a registered AdMob adapter the request is dropped, not remembered.
void AppLovinAdsManager::AppOpenState(bool status) {
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->CanShowAppOpen = status;
}

bool AppLovinAdsManager::isInterstitialLoaded() const {
  AppLovinSdk* sdk = Sdk();
  return sdk && sdk->IsInterstitialReady(AddIds::AppLovinInterstitialId);
}

bool AppLovinAdsManager::isRewardedLoaded() const {
  AppLovinSdk* sdk = Sdk();
  return sdk && sdk->IsRewardedAdReady(AddIds::AppLovinRVId);
}

// Loads wait for the SDK's initialisation: before it nothing is loaded, and on a low-memory device it
// never comes.
void AppLovinAdsManager::LoadInterstitial() {
  AppLovinSdk* sdk = Sdk();
  // An ad that is already loaded is kept: the request goes out only when none is ready.
  if (sdk && sdk->IsInitialized() && HaveMemory() && !isInterstitialLoaded())
    sdk->LoadInterstitial(AddIds::AppLovinInterstitialId);
}

void AppLovinAdsManager::LoadRewardedAd() {
  AppLovinSdk* sdk = Sdk();
  if (sdk && sdk->IsInitialized() && HaveMemory() && !isRewardedLoaded())
    sdk->LoadRewardedAd(AddIds::AppLovinRVId);
}

void AppLovinAdsManager::ShowInterstitial() {
  // Sdk() needs no null check of its own here, because isInterstitialLoaded is true only when
  // there is an SDK. With no ad ready the call does nothing and tells the caller nothing.
  if (HaveMemory() && isInterstitialLoaded()) Sdk()->ShowInterstitial(AddIds::AppLovinInterstitialId);
}

void AppLovinAdsManager::ShowRewardedAd() {
  if (HaveMemory() && isRewardedLoaded()) Sdk()->ShowRewardedAd(AddIds::AppLovinRVId);
}

// Restarting also restarts the 1 s wait. If one ad closes at 0 s and a second call comes at 0.5 s,
// the first routine is stopped and the loads and the app-open permission come at 1.5 s.
void AppLovinAdsManager::LoadAds() {
  if (loading_) StopCoroutine(loading_);
  loading_ = StartCoroutine(LoadingAds());
}

// loading_ stays set after its routine ends, so the engine is asked whether it still runs.
bool AppLovinAdsManager::loadingRunning() const {
  Engine* e = Engine::currentOrNull();
  return e && loading_ && e->RoutineRunning(loading_);
}

// Calls the load methods directly rather than LoadAds, whose routine would call back into the
// AdMob adapter.
void AppLovinAdsManager::TopUpForAdmob() {
  if (!HaveMemory()) return;
  if (!isInterstitialLoaded()) LoadInterstitial();
  if (!isRewardedLoaded()) LoadRewardedAd();
}

Routine AppLovinAdsManager::LoadingAds() {
  ClearMemory();
  co_await WaitForSeconds(1.0f);
  if (HaveMemory()) {
    if (!isInterstitialLoaded()) LoadInterstitial();
    if (!isRewardedLoaded()) LoadRewardedAd();
  }
  // AdMob is topped up only in the Normal region; the AppLovin loads above do not depend on the
  // region.
  if (RegionFlag() == Region::Normal)
    if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->TopUp();
  // Comes last, so app-open ads stay barred until 1 s after a full-screen ad closes. It stands
  // outside the memory check, so the permission returns even when nothing may be loaded.
  AppOpenState(true);
}

// ---------------------------------------------------------------- full-screen handlers

void AppLovinAdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
  Log::Info("Loaded Inter");
}
// A failed load is only logged; the next attempt waits for a later load call.
void AppLovinAdsManager::OnInterstitialLoadFailedEvent(const std::string&, const ErrorInfo& error) {
  Log::Info(error.ToString());
}
// Bars the app-open ad while the interstitial is up; LoadingAds lifts the bar after the ad is
// hidden or fails to display.
void AppLovinAdsManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {
  AppOpenState(false);
  inhouse::Hide(Slot::Big);
}
void AppLovinAdsManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) { LoadAds(); }
// Takes the same path as a closed ad, so a failed show also ends in a reload and a restored
// permission.
void AppLovinAdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                              const AdInfo&) {
  LoadAds();
}

void AppLovinAdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Info("Loaded Rewarded");
}
void AppLovinAdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo& error) {
  Log::Info(error.ToString());
}
// Same bar as for the interstitial, and lifted by the same routine.
void AppLovinAdsManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
  AppOpenState(false);
  inhouse::Hide(Slot::Big);
}
void AppLovinAdsManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) { LoadAds(); }
void AppLovinAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                          const AdInfo&) {
  LoadAds();
}

// ---------------------------------------------------------------- banner and medium rectangle

void AppLovinAdsManager::ShowBanner() {
  HideBanner();
  AppLovinSdk* sdk = Sdk();
  if (!sdk) return;
  sdk->CreateBanner(bannerAdUnitId, BannerPosition::TopCenter);
  // The banner is created on every call but the handlers only once. Otherwise three calls would
  // leave three sets, and one failed load would start ShowInHouseBanner three times.
  if (!bannerHandled_) {
    bannerHandled_ = true;
    auto& e = sdk->Banner;
    Handle(e.OnAdLoadedEvent, &AppLovinAdsManager::OnBannerAdLoadedEvent);
    Handle(e.OnAdLoadFailedEvent, &AppLovinAdsManager::OnBannerAdLoadFailedEvent);
    Handle(e.OnAdClickedEvent, &AppLovinAdsManager::OnBannerAdClickedEvent);
    Handle(e.OnAdRevenuePaidEvent, &AppLovinAdsManager::OnBannerAdRevenuePaidEvent);
    Handle(e.OnAdExpandedEvent, &AppLovinAdsManager::OnBannerAdExpandedEvent);
    Handle(e.OnAdCollapsedEvent, &AppLovinAdsManager::OnBannerAdCollapsedEvent);
  }
  sdk->ShowBanner(bannerAdUnitId);
}

void AppLovinAdsManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Info("Loaded Banner");
  inhouse::Hide(Slot::TopBanner);
  inhouse::Hide(Slot::SmartBanner);
}

void AppLovinAdsManager::OnBannerAdLoadFailedEvent(const std::string&, const ErrorInfo& error) {
  Log::Info(error.ToString());
  StartCoroutine(ShowInHouseBanner());
}

Routine AppLovinAdsManager::ShowInHouseBanner() {
  co_await WaitForSecondsRealtime(0.1f);
  // Missing settings count as None, which shows no in-house banner. Otherwise the configured type
  // picks the one window to show.
  Adds* settings = Adds::Instance();
  Adds::BannerType type = settings ? settings->Banner : Adds::BannerType::None;
  if (type == Adds::BannerType::TopBanner) inhouse::Show(Slot::TopBanner);
  if (type == Adds::BannerType::SmartBanner) inhouse::Show(Slot::SmartBanner);
}

void AppLovinAdsManager::HideBanner() {
  if (AppLovinSdk* sdk = Sdk()) sdk->HideBanner(bannerAdUnitId);
  // Runs even without an SDK, as the in-house windows do not depend on it.
  inhouse::Hide(Slot::TopBanner);
  inhouse::Hide(Slot::SmartBanner);
}

void AppLovinAdsManager::ShowNativeBanner() {
  HideNativeBanner();
  AppLovinSdk* sdk = Sdk();
  if (!sdk) return;
  sdk->CreateMRec(mrecAdUnitId, BannerPosition::CenterLeft);
  if (!mrecHandled_) {
    mrecHandled_ = true;
    auto& e = sdk->MRec;
    Handle(e.OnAdLoadedEvent, &AppLovinAdsManager::OnMRecAdLoadedEvent);
    Handle(e.OnAdLoadFailedEvent, &AppLovinAdsManager::OnMRecAdLoadFailedEvent);
    Handle(e.OnAdClickedEvent, &AppLovinAdsManager::OnMRecAdClickedEvent);
    Handle(e.OnAdRevenuePaidEvent, &AppLovinAdsManager::OnMRecAdRevenuePaidEvent);
    Handle(e.OnAdExpandedEvent, &AppLovinAdsManager::OnMRecAdExpandedEvent);
    Handle(e.OnAdCollapsedEvent, &AppLovinAdsManager::OnMRecAdCollapsedEvent);
  }
  sdk->ShowMRec(mrecAdUnitId);
  // True from the request on, not from the load; OnMRecAdLoadFailedEvent sets it back to false
  // before the in-house window is shown.
  NativeState = true;
}

void AppLovinAdsManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {
  Logger("Loaded MREC");
  inhouse::Hide(Slot::Native);
}

void AppLovinAdsManager::OnMRecAdLoadFailedEvent(const std::string&, const ErrorInfo& error) {
  Log::Info(error.ToString());
  NativeState = false;
  StartCoroutine(ShowInHouseNative());
}

Routine AppLovinAdsManager::ShowInHouseNative() {
  co_await WaitForSecondsRealtime(0.1f);
  inhouse::Show(Slot::Native);
}

void AppLovinAdsManager::HideNativeBanner() {
  if (AppLovinSdk* sdk = Sdk()) sdk->HideMRec(mrecAdUnitId);
  NativeState = false;
}

void AppLovinAdsManager::OpenDebugger() {
  if (AppLovinSdk* sdk = Sdk()) sdk->ShowMediationDebugger();
}

}  // namespace ads
