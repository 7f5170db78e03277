/*
 * Loads, shows and reloads AdMob ads, moving the ad callbacks onto the main thread before they
 * touch the adapter. Start configures the SDK and requests the first full-screen ads; each answer
 * is stored in a member slot, the show methods use that slot, and an ad that closes or fails to
 * show leads to LoadAds, which refills what is missing after a short wait. Banners take their own
 * path: a new request destroys the previous view, and a failed load hands over to the in-house
 * ads. CanShowAppOpen ties the formats together: an opening full-screen ad clears it and the
 * loading routine sets it again.
 */
#include "ads/networks/AdmobAdsManager.h"

#include <string>
#include <utility>

#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "ads/networks/DeviceTypeChecker.h"
#include "ads/networks/InHouse.h"
#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"

using namespace engine;
using namespace engine::admob;

namespace ads {

namespace {

using Slot = inhouse::Slot;

// Without an Adds instance the setting reads as None, so RequestBanner creates no view.
Adds::BannerType BannerSetting() {
  Adds* a = Adds::Instance();
  return a ? a->Banner : Adds::BannerType::None;
}

bool Phone() { return DeviceTypeChecker::GetDeviceType() == DeviceTypeChecker::ENUM_Device_Type::Phone; }

// The paid event's line; the format is the SDK sample's, unclosed bracket and all.
std::string PaidLine(const char* what, const AdValue& value) {
  return std::string(what) + " (currency: " + value.currencyCode + ", value: " + std::to_string(value.value);
}

}  // namespace

// The texts one full-screen format logs.
struct AdmobAdsManager::Texts {
  // Members ending in "With" are prefixes that the error's message is appended to; the plain
  // loadFailed serves an answer that brings neither an error nor an ad.
  const char* loadFailedWith;
  const char* loadFailed;
  const char* loaded;
  const char* opening;
  const char* closed;
  const char* impression;
  const char* click;
  const char* showFailedWith;
  const char* paid;
};

namespace {
using Texts = AdmobAdsManager::Texts;

// These tables must keep static storage: the handlers attached in StoreRewarded hold a reference
// to one for as long as the ad lives.
constexpr Texts kInterstitial{"Interstitial ad failed to load with error: ",
                              "Interstitial ad failed to load.",
                              "Interstitial ad loaded.",
                              "Interstitial ad opening.",
                              "Interstitial ad closed.",
                              "Interstitial ad recorded an impression.",
                              "Interstitial ad recorded a click.",
                              "Interstitial ad failed to show with error: ",
                              "Interstitial ad received a paid event."};
constexpr Texts kRewarded{"Rewarded ad failed to load with error: ",
                          "Rewarded ad failed to load.",
                          "Rewarded ad loaded.",
                          "Rewarded ad opening.",
                          "Rewarded ad closed.",
                          "Rewarded ad recorded an impression.",
                          "Rewarded ad recorded a click.",
                          "Rewarded ad failed to show with error: ",
                          "Rewarded ad received a paid event."};
// The misspelling is part of the lines.
constexpr Texts kRewardedInterstitial{"Rewarded intersitial ad failed to load with error: ",
                                      "Rewarded intersitial ad failed to load.",
                                      "Rewarded interstitial ad loaded.",
                                      "Rewarded intersitial ad opening.",
                                      "Rewarded intersitial ad closed.",
                                      "Rewarded intersitial ad recorded an impression.",
                                      "Rewarded intersitial ad recorded a click.",
                                      "Rewarded intersitial ad failed to show with error: ",
                                      "Rewarded intersitial ad received a paid event."};
constexpr Texts kAppOpen{"App open ad failed to load with error: ",
                         "App open ad failed to load.",
                         "App Open ad loaded. Please background the app and return.",
                         "App open ad opened.",
                         "App open ad closed.",
                         "App open ad recorded an impression.",
                         "App open ad recorded a click.",
                         "App open ad failed to show with error: ",
                         "App open ad received a paid event."};

}  // namespace

// Main<AdError>(f), for example, yields a function taking an AdError that queues f(adapter, error)
// for the main thread. The template is defined here because its uses are all in this source file.
template <typename... Args, typename F>
std::function<void(Args...)> AdmobAdsManager::Main(F handler) {
  Ref<AdmobAdsManager> self(this);
  return OnMainThread<Args...>([self, handler](Args... args) {
    // The adapter is looked up when the queued call runs, not when the SDK fires, so one destroyed
    // in between is noticed.
    if (AdmobAdsManager* a = self.get()) handler(*a, args...);
  });
}

// Registration has to come before Start, which compares Instance() with this to decide whether
// this copy may drive the SDK.
void AdmobAdsManager::Awake() { RegisterInstance(this); }

void AdmobAdsManager::Start() {
  if (Instance() != this) return;  // a second copy must not drive the SDK twice
  if (AdMobSdk* sdk = AdMobSdk::current()) sdk->SetiOSAppPauseOnBackground(true);
  InitializeAdmob();
  InitializeAppOpen();
}

// The stored pointer is compared before it is used, because an SDK that has been dropped would
// leave it dangling. A copy that never subscribed holds null here and removes nothing.
void AdmobAdsManager::OnDestroy() {
  // The SDK outlives scenes (unless a test drops it first).
  if (appStateSdk_ && appStateSdk_ == AdMobSdk::current())
    appStateSdk_->AppStateChanged.Remove(appStateHandler_);
  appStateSdk_ = nullptr;
}

void AdmobAdsManager::AdmobLog(const std::string& str) const {
  if (ShowDebug) Log::Info(str);
}

void AdmobAdsManager::InitializeAdmob() {
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  RequestConfiguration configuration;
  configuration.testDeviceIds = {"SIMULATOR"};
  configuration.tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  // Set ahead of Initialize and the first loads, so that those requests already fall under this
  // configuration.
  sdk->SetRequestConfiguration(configuration);
  sdk->Initialize(Main<InitializationStatus>(
      [](AdmobAdsManager& a, InitializationStatus status) { a.HandleInitCompleteAction(status); }));
  // The loads do not wait for the initialization callback, whose handler does nothing. The
  // app-open ad is requested two seconds later than these four.
  LoadInterstitial();
  LoadSecondInterstitial();
  LoadRewardedAd();
  LoadRewardedInterstitial();
  StartCoroutine(LoadAppOpenLater());
}

Routine AdmobAdsManager::LoadAppOpenLater() {
  co_await WaitForSeconds(2.0f);
  LoadAppOpenAd();
}

// ---------------------------------------------------------------- foreground hook

void AdmobAdsManager::InitializeAppOpen() {
  AdMobSdk* sdk = AdMobSdk::current();
  // A subscription already held ends the call: a second handler would ask for the app-open ad
  // twice on each return to the foreground, and OnDestroy could remove only the newest.
  if (!sdk || appStateSdk_) return;
  appStateSdk_ = sdk;
  // May run on the SDK's thread: it touches no adapter state, only the log and the queue.
  appStateHandler_ = sdk->AppStateChanged.Add([](AppState state) { OnAppStateChanged(state); });
}

void AdmobAdsManager::OnAppStateChanged(AppState state) {
  Log::Info("App State is ", AppStateName(state));
  // The log line above is written on the calling thread; looking up the façade and showing an ad
  // wait for the main thread. The façade is fetched when the queued call runs, as it may be gone
  // by then.
  AdMobSdk::ExecuteInUpdate([state] {
    if (state != AppState::Foreground) return;
    if (AddsCalling* facade = AddsCalling::Instance()) facade->ShowAppOpenAd();
  });
}

// ---------------------------------------------------------------- banners

void AdmobAdsManager::SubscribeBanner(BannerView& view, const char* what,
                                      Routine (AdmobAdsManager::*onFail)(), void (*onLoaded)()) {
  // Each handler gets its own copy of the label, so none depends on the caller's text staying
  // alive.
  std::string name = what;
  view.OnBannerAdLoaded += Main<>([name, onLoaded](AdmobAdsManager& a) {
    a.AdmobLog(name + " loaded.");
    onLoaded();
  });
  view.OnBannerAdLoadFailed += Main<LoadAdError>([name, onFail](AdmobAdsManager& a, LoadAdError error) {
    a.AdmobLog(name + " failed to load with error: " + error.GetMessage());
    // onFail is a coroutine, so calling it only creates the routine; StartCoroutine is what has
    // the engine run it on this adapter.
    a.StartCoroutine((a.*onFail)());
  });
  view.OnAdFullScreenContentOpened += Main<>([name](AdmobAdsManager& a) { a.AdmobLog(name + " opening."); });
  view.OnAdFullScreenContentClosed += Main<>([name](AdmobAdsManager& a) { a.AdmobLog(name + " closed."); });
}

namespace {
// Both slots are hidden whatever the setting is now, since it may have changed after one of them
// was put up.
void HideInHouseBanners() {
  inhouse::Hide(Slot::TopBanner);
  inhouse::Hide(Slot::SmartBanner);
}
void HideInHouseNative() { inhouse::Hide(Slot::Native); }
}  // namespace

// HideBanner runs before anything else, so at most one of the two top banner views exists at a
// time. With the setting at None, or with no SDK, the old banner is therefore gone and nothing
// takes its place.
void AdmobAdsManager::RequestBanner() {
  ClearMemory();
  HideBanner();
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  AdSize size;
  switch (BannerSetting()) {
    // A phone gets the standard banner size; any other device type gets 468 x 90.
    case Adds::BannerType::TopBanner: size = Phone() ? AdSize::Banner() : AdSize::Custom(468, 90); break;
    case Adds::BannerType::SmartBanner: size = AdSize::AnchoredAdaptiveFullWidth(); break;
    case Adds::BannerType::None: return;
  }
  bannerView = sdk->CreateBannerView(AddIds::AdmobBannerId, size, AdPosition::Top);
  // Handlers are attached before LoadAd, so an answer that comes quickly still finds them.
  SubscribeBanner(*bannerView, "Banner ad", &AdmobAdsManager::ShowInHouseBanner, &HideInHouseBanners);
  bannerView->LoadAd(CreateRequest());
}

// Uses the same ad unit as RequestBanner but ignores the banner setting: the size is the
// full-width adaptive one even when the setting is None.
void AdmobAdsManager::RequestAdaptiveBanner() {
  ClearMemory();
  HideBanner();
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  AdaptivebannerView =
      sdk->CreateBannerView(AddIds::AdmobBannerId, AdSize::AnchoredAdaptiveFullWidth(), AdPosition::Top);
  SubscribeBanner(*AdaptivebannerView, "Banner ad", &AdmobAdsManager::ShowInHouseAdaptiveBanner,
                  &HideInHouseBanners);
  AdaptivebannerView->LoadAd(CreateRequest());
}

// Started by a failed load. The short wait means the view is destroyed from this routine and not
// inside its own failure callback.
Routine AdmobAdsManager::ShowInHouseBanner() {
  Ref<AdmobAdsManager> self(this);
  co_await WaitForSecondsRealtime(0.1f);
  // The adapter may be destroyed during the wait, so the weak reference taken before it is tested
  // before any member is touched.
  if (!self) co_return;
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  switch (BannerSetting()) {
    case Adds::BannerType::TopBanner: inhouse::Show(Slot::TopBanner); break;
    case Adds::BannerType::SmartBanner: inhouse::Show(Slot::SmartBanner); break;
    case Adds::BannerType::None: break;
  }
}

Routine AdmobAdsManager::ShowInHouseAdaptiveBanner() {
  Ref<AdmobAdsManager> self(this);
  co_await WaitForSecondsRealtime(0.1f);
  if (!self) co_return;
  if (AdaptivebannerView) AdaptivebannerView->Destroy();
  AdaptivebannerView.reset();
  if (BannerSetting() == Adds::BannerType::None) inhouse::Show(Slot::SmartBanner);
}

// Destroy comes before reset because reset only drops this reference, and the view may have other
// holders. Null afterwards means that no banner is requested.
void AdmobAdsManager::HideBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  if (AdaptivebannerView) AdaptivebannerView->Destroy();
  AdaptivebannerView.reset();
  HideInHouseBanners();
}

void AdmobAdsManager::RequestNativeBanner() {
  ClearMemory();
  HideNativeBanner();
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  AdSize size = Phone() ? AdSize::MediumRectangle() : AdSize::Custom(360, 300);
  // The member is set as soon as the view is created, so NativeStatus answers true while the ad is
  // still loading, and ShowAppOpenAd then keeps the big in-house ad away.
  NativebannerView = sdk->CreateBannerView(AddIds::AdmobNativeBannerId, size, AdPosition::BottomLeft);
  SubscribeBanner(*NativebannerView, "Native Banner ad", &AdmobAdsManager::ShowNativeInhouse,
                  &HideInHouseNative);
  NativebannerView->LoadAd(CreateRequest());
}

Routine AdmobAdsManager::ShowNativeInhouse() {
  Ref<AdmobAdsManager> self(this);
  co_await WaitForSecondsRealtime(0.1f);
  if (!self) co_return;
  if (NativebannerView) NativebannerView->Destroy();
  // Clearing the view makes NativeStatus false again, although the in-house picture now fills the
  // place.
  NativebannerView.reset();
  inhouse::Show(Slot::Native);
}

void AdmobAdsManager::HideNativeBanner() {
  if (NativebannerView) NativebannerView->Destroy();
  NativebannerView.reset();
}

// ---------------------------------------------------------------- interstitials

bool AdmobAdsManager::isInterstitialLoaded() const { return interstitial && interstitial->CanShowAd(); }
bool AdmobAdsManager::isSecondInterstitialLoaded() const {
  return secondinterstitial && secondinterstitial->CanShowAd();
}

void AdmobAdsManager::LoadInterstitial() { LoadSlot(&AdmobAdsManager::interstitial); }
void AdmobAdsManager::LoadSecondInterstitial() { LoadSlot(&AdmobAdsManager::secondinterstitial); }

// Serves both interstitials through a pointer to member. The callback captures that pointer and
// applies it to the adapter that is alive when the answer arrives, so no address inside the
// adapter is kept.
void AdmobAdsManager::LoadSlot(std::shared_ptr<InterstitialAd> AdmobAdsManager::*slot) {
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  const std::string& unit =
      LowMemoryDevice() ? AddIds::AdmobInterstitialIdStatic : AddIds::AdmobInterstitialId;
  // The old ad is destroyed but stays in the slot, so until the answer comes isInterstitialLoaded
  // reports false through CanShowAd and not through a null pointer.
  if (this->*slot) (this->*slot)->Destroy();
  sdk->LoadInterstitialAd(
      unit, CreateRequest(),
      Main<std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>>(
          [slot](AdmobAdsManager& a, std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
            const Texts& t = kInterstitial;
            // On failure the slot keeps its destroyed ad, which can no longer be shown.
            if (error) return a.AdmobLog(t.loadFailedWith + error->GetMessage());
            if (!ad) return a.AdmobLog(t.loadFailed);
            a.AdmobLog(t.loaded);
            // The last answer wins: with loads A and B in flight, if B is answered first and A
            // second, B is destroyed and A takes the slot. An ad already shown is spared, as its
            // closing event may still be due.
            std::shared_ptr<FullScreenAd>& held = a.*slot;
            // An answer that overtook this one is freed, so no loaded ad is left behind unowned.
            if (held && held != ad && !held->shown()) held->Destroy();
            held = ad;
            // The ad is owned by the adapter while its handlers refer to the adapter only weakly,
            // so the two do not keep each other alive.
            ad->OnAdFullScreenContentOpened += a.Main<>([](AdmobAdsManager& m) {
              m.AdmobLog(kInterstitial.opening);
              // Coming back from an ad can raise a foreground event; clearing the permission keeps
              // an app-open ad from following it.
              m.CanShowAppOpen = false;
            });
            ad->OnAdFullScreenContentClosed += a.Main<>([](AdmobAdsManager& m) {
              m.AdmobLog(kInterstitial.closed);
              m.LoadAds();
            });
            ad->OnAdImpressionRecorded +=
                a.Main<>([](AdmobAdsManager& m) { m.AdmobLog(kInterstitial.impression); });
            ad->OnAdClicked += a.Main<>([](AdmobAdsManager& m) { m.AdmobLog(kInterstitial.click); });
            ad->OnAdFullScreenContentFailed += a.Main<AdError>([](AdmobAdsManager& m, AdError e) {
              m.AdmobLog(kInterstitial.showFailedWith + e.GetMessage());
              // A failed show is handled like a close: LoadAds replaces the ad and later gives the
              // app-open permission back.
              m.LoadAds();
            });
            ad->OnAdPaid += a.Main<AdValue>(
                [](AdmobAdsManager& m, AdValue v) { m.AdmobLog(PaidLine(kInterstitial.paid, v)); });
          }));
}

// An empty slot, or an ad that can no longer be shown, makes this a silent no-op; no load is
// started from here.
void AdmobAdsManager::ShowSlot(const std::shared_ptr<InterstitialAd>& slot) {
  if (slot && slot->CanShowAd()) slot->Show();
}
void AdmobAdsManager::ShowInterstitial() { ShowSlot(interstitial); }
void AdmobAdsManager::ShowSecondInterstitial() { ShowSlot(secondinterstitial); }

// ---------------------------------------------------------------- rewarded formats

void AdmobAdsManager::LoadRewardedAd() {
  AdMobSdk* sdk = AdMobSdk::current();
  // On a low-memory device the rewarded formats are never requested, so both loaded flags stay
  // false and callers see them as unavailable.
  if (!sdk || LowMemoryDevice()) return;
  rewardedAd.reset();
  sdk->LoadRewardedAd(
      AddIds::AdmobRVId, CreateRequest(),
      Main<std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>>(
          [](AdmobAdsManager& a, std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> e) {
            a.StoreRewarded(std::move(ad), e, kRewarded, &AdmobAdsManager::rewardedAd,
                            &AdmobAdsManager::RewardedAdLoaded);
          }));
}

// Unlike LoadRewardedAd, this leaves the held ad in place while the request runs; StoreRewarded
// replaces it when a new one arrives.
void AdmobAdsManager::LoadRewardedInterstitial() {
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk || LowMemoryDevice()) return;
  sdk->LoadRewardedInterstitialAd(
      AddIds::AdmobRVInt, CreateRequest(),
      Main<std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>>(
          [](AdmobAdsManager& a, std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> e) {
            a.StoreRewarded(std::move(ad), e, kRewardedInterstitial, &AdmobAdsManager::rewardedInterstitialAd,
                            &AdmobAdsManager::RewardedInterstitialAdLoaded);
          }));
}

// Common end of both rewarded loads. These formats keep their readiness in a flag, which is set
// here and cleared on opening, closing, or a failure to load or show. `t` must outlive the ad,
// since the handlers capture it by reference.
void AdmobAdsManager::StoreRewarded(std::shared_ptr<FullScreenAd> ad, const std::optional<LoadAdError>& error,
                                    const Texts& t, std::shared_ptr<FullScreenAd> AdmobAdsManager::*slot,
                                    bool AdmobAdsManager::*loaded) {
  if (error || !ad) {
    AdmobLog(error ? t.loadFailedWith + error->GetMessage() : std::string(t.loadFailed));
    // There is no immediate retry: the cleared flag makes the next TopUp ask again.
    this->*loaded = false;
    return;
  }
  AdmobLog(t.loaded);
  std::shared_ptr<FullScreenAd>& held = this->*slot;
  if (held && held != ad && !held->shown()) held->Destroy();
  held = ad;
  this->*loaded = true;
  ad->OnAdFullScreenContentOpened += Main<>([&t, loaded](AdmobAdsManager& m) {
    m.AdmobLog(t.opening);
    // Cleared on opening, so isRewardedLoaded already answers false while the ad is on screen.
    m.*loaded = false;
    m.CanShowAppOpen = false;
  });
  ad->OnAdFullScreenContentClosed += Main<>([&t, loaded](AdmobAdsManager& m) {
    m.AdmobLog(t.closed);
    m.*loaded = false;
    m.LoadAds();
  });
  ad->OnAdImpressionRecorded += Main<>([&t](AdmobAdsManager& m) { m.AdmobLog(t.impression); });
  ad->OnAdClicked += Main<>([&t](AdmobAdsManager& m) { m.AdmobLog(t.click); });
  ad->OnAdFullScreenContentFailed += Main<AdError>([&t, loaded](AdmobAdsManager& m, AdError e) {
    m.AdmobLog(t.showFailedWith + e.GetMessage());
    m.*loaded = false;
    m.LoadAds();
  });
  ad->OnAdPaid += Main<AdValue>([&t](AdmobAdsManager& m, AdValue v) { m.AdmobLog(PaidLine(t.paid, v)); });
}

void AdmobAdsManager::ShowRewardedAd() {
  if (LowMemoryDevice()) return;
  // Both tests are needed: LoadRewardedAd empties the pointer without touching the flag, and
  // opening an ad clears the flag while the pointer stays.
  if (rewardedAd && RewardedAdLoaded)
    rewardedAd->Show(Main<Reward>([](AdmobAdsManager& a, Reward r) {
      // The game grants nothing for it.
      a.AdmobLog("Rewarded ad granted a reward: " + std::to_string(r.amount));
    }));
}

void AdmobAdsManager::ShowRewardedInterstitial() {
  if (LowMemoryDevice()) return;
  if (!rewardedInterstitialAd) return AdmobLog("Rewarded Interstitial ad is not ready yet.");
  rewardedInterstitialAd->Show(Main<Reward>([](AdmobAdsManager& a, Reward r) {
    a.AdmobLog("Rewarded Interstitial ad Rewarded : " + std::to_string(r.amount));
  }));
}

// ---------------------------------------------------------------- app-open ad

bool AdmobAdsManager::IsAppOpenAdAvailable() const {
  // Three conditions must hold: an ad is held, the SDK can still show it, and its time has not run
  // out. At the expiry instant itself the ad already counts as expired.
  return appOpenAd && appOpenAd->CanShowAd() && Now() < appOpenExpireTime;
}

void AdmobAdsManager::DestroyAppOpenAd() {
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
}

void AdmobAdsManager::LoadAppOpenAd() {
  ClearMemory();
  // A usable ad is kept, so repeated calls cost no extra request. Past this line the held ad, if
  // there is one, is used up or expired and is dropped before the new request.
  if (IsAppOpenAdAvailable()) return;
  DestroyAppOpenAd();
  AdMobSdk* sdk = AdMobSdk::current();
  if (!sdk) return;
  const std::string& unit = LowMemoryDevice() ? AddIds::AdmobAOIdStatic : AddIds::AdmobAOId;
  sdk->LoadAppOpenAd(
      unit, ScreenOrientation::Landscape, CreateRequest(),
      Main<std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>>(
          [](AdmobAdsManager& a, std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
            const Texts& t = kAppOpen;
            if (error) return a.AdmobLog(t.loadFailedWith + error->GetMessage());
            if (!ad) return a.AdmobLog(t.loadFailed);
            a.AdmobLog(t.loaded);
            if (a.appOpenAd && a.appOpenAd != ad && !a.appOpenAd->shown()) a.appOpenAd->Destroy();
            a.appOpenAd = ad;
            // The lifetime starts when the answer arrives, not at the request: with the default
            // four hours, an ad loaded at 10:00 is offered until just before 14:00.
            a.appOpenExpireTime = Now() + a.APPOPEN_TIMEOUT;
            ad->OnAdFullScreenContentOpened += a.Main<>([](AdmobAdsManager& m) {
              m.AdmobLog(kAppOpen.opening);
              m.CanShowAppOpen = false;
            });
            ad->OnAdFullScreenContentClosed += a.Main<>([](AdmobAdsManager& m) {
              m.AdmobLog(kAppOpen.closed);
              m.LoadAds();
            });
            ad->OnAdImpressionRecorded +=
                a.Main<>([](AdmobAdsManager& m) { m.AdmobLog(kAppOpen.impression); });
            ad->OnAdClicked += a.Main<>([](AdmobAdsManager& m) { m.AdmobLog(kAppOpen.click); });
            ad->OnAdFullScreenContentFailed += a.Main<AdError>([](AdmobAdsManager& m, AdError e) {
              m.AdmobLog(kAppOpen.showFailedWith + e.GetMessage());
              m.LoadAds();
            });
            ad->OnAdPaid += a.Main<AdValue>(
                [](AdmobAdsManager& m, AdValue v) { m.AdmobLog(PaidLine(kAppOpen.paid, v)); });
          }));
}

// Without the permission nothing happens at all, not even a load. With it, either the loaded ad is
// shown, or the big in-house ad may stand in while a new one is requested.
void AdmobAdsManager::ShowAppOpenAd() {
  if (!CanShowAppOpen) return;
  if (IsAppOpenAdAvailable()) {
    inhouse::Hide(Slot::Big);
    appOpenAd->Show();
    return;
  }
  if (!NativebannerView) inhouse::Show(Slot::Big);
  // The requested ad is only stored when it arrives; it waits for the next call to be shown.
  LoadAppOpenAd();
}

// ---------------------------------------------------------------- reloading

void AdmobAdsManager::LoadAds() {
  // Stopping the pending run merges bursts of events: calls at 0 s and 0.6 s give one top-up at
  // about 1.6 s. It also postpones the return of CanShowAppOpen, which the routine sets near its
  // end.
  if (loading_) StopCoroutine(loading_);
  loading_ = StartCoroutine(LoadingAds());
  Time::SetTimeScale(1.0f);
}

bool AdmobAdsManager::loadingRunning() const {
  Engine* e = Engine::currentOrNull();
  // The handle stays set after the routine has finished, so the engine is asked whether it is
  // still running.
  return e && loading_ && e->RoutineRunning(loading_);
}

// Asks only for what is missing. An ad whose load is still in flight counts as missing too, so
// requests can overlap; the answer handlers sort that out by freeing an unshown ad they replace.
void AdmobAdsManager::TopUp() {
  if (!isInterstitialLoaded()) LoadInterstitial();
  if (!isSecondInterstitialLoaded()) LoadSecondInterstitial();
  if (!RewardedAdLoaded) LoadRewardedAd();
  if (!RewardedInterstitialAdLoaded) LoadRewardedInterstitial();
}

// The order matters: the wait comes first, then the AdMob and AppLovin top-ups, and only then the
// permission. A foreground event within that second, such as one raised by the ad just closed,
// therefore shows no app-open ad.
Routine AdmobAdsManager::LoadingAds() {
  ClearMemory();
  co_await WaitForSecondsRealtime(1.0f);
  TopUp();
  if (AppLovinAdsManager* applovin = AppLovinAdsManager::Instance()) applovin->TopUpForAdmob();
  CanShowAppOpen = true;
  // Refreshes the app-open ad as the last step; it returns at once if the held one is still
  // usable.
  LoadAppOpenAd();
}

}  // namespace ads
