/*
 * Backs a developer panel whose buttons rewrite ad ids and settings while the game runs, plus a
 * key that opens and closes it. Start restores the app-open and banner choices from adkeys. The
 * other formats live in the component's own flags and go through Toggle, which changes flag,
 * button colour and AddIds text together. Calls to other ad components are skipped when no
 * instance exists.
 */
#include "ads/core/DOAdsTest.h"

#include "ads/core/AdKeys.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/Singleton.h"
#include "ads/networks/AdmobAdsManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace ads {

namespace {

void Colour(Button* button, bool on) {
  if (!button) return;
  if (Graphic* g = button->GetComponent<Graphic>()) g->color = on ? DOAdsTest::kOn : DOAdsTest::kOff;
}

}  // namespace

void DOAdsTest::Describe(TypeBuilder<DOAdsTest>& t) {
  ENGINE_FIELDS(t, NativeAdsController, NativeAdsControllerState, AdmobLoggerState, BannerState,
                InterstitialState, RewardedState, RewardedInterstitialState, NativeState, AdmobNativeState,
                AppOpenButton, BannerButton, InterstitialButton, RewardedButton, RewardedInterstitialButton,
                NativeButton, AdmobNativeButton, ShowTopBanner, ShowSmartBanner, DisableBanner)
      .Message("ToggleAppOpenID", &DOAdsTest::ToggleAppOpenID)
      .Message("ToggleBannerID", &DOAdsTest::ToggleBannerID)
      .Message("ToggleInterstitialID", &DOAdsTest::ToggleInterstitialID)
      .Message("ToggleRewardedID", &DOAdsTest::ToggleRewardedID)
      .Message("ToggleRewardedInterID", &DOAdsTest::ToggleRewardedInterID)
      .Message("ToggleNativeBannerID", &DOAdsTest::ToggleNativeBannerID)
      .Message("ToggleAdmobNativeID", &DOAdsTest::ToggleAdmobNativeID)
      .Message("ToggleBanner", &DOAdsTest::ToggleBanner)
      .Message("ToggleNativeAdsController", &DOAdsTest::ToggleNativeAdsController)
      .Message("ToggleAdmobLogger", &DOAdsTest::ToggleAdmobLogger)
      .Message("ShowInhouse", &DOAdsTest::ShowInhouse)
      .Message("RemoveAds", &DOAdsTest::RemoveAds)
      .Message("RevertRemoveAds", &DOAdsTest::RevertRemoveAds)
      .Message("RateUs", &DOAdsTest::RateUs);
}

void DOAdsTest::Start() {
  CheckAOstatus();
  CheckBannerStatus();
}

void DOAdsTest::CheckAOstatus() {
  // The key is inverted: 1 means off, and any other value selects the test unit.
  const bool off = adkeys::ToggleAO.Get() == 1;
  Colour(AppOpenButton.get(), !off);
  AddIds::AdmobAOId = off ? "" : kTestAppOpen;
}

void DOAdsTest::CheckBannerStatus() {
  Adds* adds = Adds::Instance();
  const int banner = adkeys::Banner.Get();
  // Guards the index into types, so a stray value leaves the banner type and the colours as they
  // were. With 1, Adds gets TopBanner, ShowTopBanner turns green and the other two buttons red.
  if (banner < 0 || banner > 2) return;
  static const Adds::BannerType types[] = {Adds::BannerType::None, Adds::BannerType::TopBanner,
                                           Adds::BannerType::SmartBanner};
  if (adds) adds->Banner = types[banner];
  Colour(DisableBanner.get(), banner == 0);
  Colour(ShowTopBanner.get(), banner == 1);
  Colour(ShowSmartBanner.get(), banner == 2);
}

void DOAdsTest::ToggleAppOpenID() {
  // The new state is the opposite of the stored one: a stored 1 (off) makes turnOn true, writes 0
  // and colours the button green.
  const bool turnOn = adkeys::ToggleAO.Get() != 0;
  adkeys::ToggleAO.Set(turnOn ? 0 : 1);
  Colour(AppOpenButton.get(), turnOn);
}

// Turning off writes an empty id, not the one held before: starting from false, one press puts the
// test unit in place and a second leaves "". A null unit changes only the flag and the colour.
void DOAdsTest::Toggle(bool& state, Button* button, std::string* unit, const char* testUnit) {
  state = !state;
  Colour(button, state);
  if (unit) *unit = state ? testUnit : "";
}

void DOAdsTest::ToggleBannerID() {
  Toggle(BannerState, BannerButton.get(), &AddIds::AdmobBannerId, kTestBanner);
}
void DOAdsTest::ToggleInterstitialID() {
  Toggle(InterstitialState, InterstitialButton.get(), &AddIds::AdmobInterstitialId, kTestInterstitial);
}
void DOAdsTest::ToggleRewardedID() {
  Toggle(RewardedState, RewardedButton.get(), &AddIds::AdmobRVId, kTestRewarded);
}
void DOAdsTest::ToggleRewardedInterID() {
  Toggle(RewardedInterstitialState, RewardedInterstitialButton.get(), &AddIds::AdmobRVInt,
         kTestRewardedInterstitial);
}
void DOAdsTest::ToggleNativeBannerID() {
  Toggle(NativeState, NativeButton.get(), &AddIds::AdmobNativeBannerId, kTestNativeBanner);
}
void DOAdsTest::ToggleAdmobNativeID() { Toggle(AdmobNativeState, AdmobNativeButton.get(), nullptr, nullptr); }

void DOAdsTest::ToggleBanner(int i) {
  // Stored first, because CheckBannerStatus reads the choice back from the key.
  adkeys::Banner.Set(i);
  CheckBannerStatus();
}

void DOAdsTest::ToggleNativeAdsController() {
  NativeAdsControllerState = !NativeAdsControllerState;
  // The panel is set from the flag and not flipped from its own state, so one press brings the two
  // back in step if something else closed it.
  if (GameObject* panel = NativeAdsController.get()) panel->SetActive(NativeAdsControllerState);
}

void DOAdsTest::ToggleAdmobLogger() {
  AdmobLoggerState = !AdmobLoggerState;
  if (AdmobAdsManager* admob = AdmobAdsManager::Instance()) admob->ShowDebug = AdmobLoggerState;
}

void DOAdsTest::ShowInhouse() {
  // Goes straight to the smart banner's controller instead of through AddsCalling.
  if (IH_AdsManager* registry = IH_AdsManager::Instance())
    if (CrossPromoController* smart = registry->SmartBanner.get()) smart->ShowAd();
}

void DOAdsTest::RemoveAds() {
  if (AddsCalling* facade = AddsCalling::Instance()) facade->RemoveAdds();
}

// Clears the no-ads flag and nothing more; no banner is requested here.
void DOAdsTest::RevertRemoveAds() { adkeys::adspur.Set(0); }

void DOAdsTest::RateUs() {
  if (AppstoreHandler* store = AppstoreHandler::Instance()) store->openAppInStore(AddIds::AppleAppID);
}

void DOAdsTestKey::Update() {
  // True only in the frame the key goes down, so holding it toggles the panel once.
  if (!Input::GetKeyDown(Key)) return;
  if (GameObject* panel = Panel.get()) panel->SetActive(!panel->activeSelf());
}

}  // namespace ads
