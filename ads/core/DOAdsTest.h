#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"

namespace ads {

// The developer panel: switches each AdMob format between the network's public test unit and none,
// chooses the banner type, switches the AdMob debug log, toggles a native-ad panel, shows an in-house
// banner, removes or restores ads. Each button's image shows its state: green on, red off.
class DOAdsTest : public engine::Component {
 public:
  static constexpr const char* kTestAppOpen = "ca-app-pub-3940256099942544/3419835294";
  static constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestRewardedInterstitial = "ca-app-pub-3940256099942544/5354046379";
  static constexpr const char* kTestNativeBanner = "ca-app-pub-3940256099942544/6300978111";
  static constexpr engine::Color kOn{0, 1, 0, 1};
  static constexpr engine::Color kOff{1, 0, 0, 1};

  engine::Ref<engine::GameObject> NativeAdsController;
  bool NativeAdsControllerState = false;
  bool AdmobLoggerState = false;
  bool BannerState = false, InterstitialState = false, RewardedState = false,
       RewardedInterstitialState = false, NativeState = false, AdmobNativeState = false;
  engine::Ref<engine::Button> AppOpenButton, BannerButton, InterstitialButton, RewardedButton,
      RewardedInterstitialButton, NativeButton, AdmobNativeButton, ShowTopBanner, ShowSmartBanner,
      DisableBanner;

  void Start() override;
  void CheckAOstatus();
  void CheckBannerStatus();
  void ToggleAppOpenID();
  void ToggleBannerID();
  void ToggleInterstitialID();
  void ToggleRewardedID();
  void ToggleRewardedInterID();
  void ToggleNativeBannerID();
  void ToggleAdmobNativeID();
  void ToggleBanner(int i);
  void ToggleNativeAdsController();
  void ToggleAdmobLogger();
  void ShowInhouse();
  void RemoveAds();
  void RevertRemoveAds();
  void RateUs();

  static void Describe(engine::TypeBuilder<DOAdsTest>& t);

 private:
  void Toggle(bool& state, engine::Button* button, std::string* unit, const char* testUnit);
};

// Opens and closes the test panel with a developer key on the desktop (the panel has no place in the
// game's own screens).
class DOAdsTestKey : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Panel;
  engine::KeyCode Key = engine::KeyCode::F9;

  void Update() override;
  static void Describe(engine::TypeBuilder<DOAdsTestKey>& t) { ENGINE_FIELDS(t, Panel); }
};

}  // namespace ads
