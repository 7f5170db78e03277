#pragma once
#include <string>

#include "ads/core/AdsFacade.h"
#include "ads/core/DecisionTrace.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/core/Routine.h"

namespace ads {

class AdmobAdsManager;
class AppLovinAdsManager;

// The one door through which the game asks for ads. Each request applies, in order, the no-ads flag,
// the arming and frequency rules, the region flag, the device-memory gate and the preferred network,
// then runs one of eight fixed waterfalls over the two adapters' formats; when nothing is ready it asks
// the adapters to load and shows an in-house ad instead. Every opportunity leaves one line in the
// decision trace saying what was decided and why.
class AddsCalling : public AdsFacade, public engine::RegisteredInstance<AddsCalling> {
 public:
  // Taken from the adapters' instances when this component starts.
  engine::Ref<AdmobAdsManager> _AdmobAdsManager;
  engine::Ref<AppLovinAdsManager> _AppLovinAdsManager;

  static AddsCalling* Instance() { return RegisteredInstance<AddsCalling>::Instance(); }

  void Awake() override;
  void Start() override;
  void OnDisable() override;

  // Interstitial opportunity (scene change, pause, AdsManager.Interstitial_Ad).
  void ShowAds();
  // Rewarded ads are shown even when ads are removed.
  void ShowRewardedAds();
  // An interstitial without the arming and frequency rules.
  void ShowInAppsAdds();
  void ShowBanner() override;
  void ShowNativeAd();
  void ShowAppOpenAd() override;
  void ShowRating();
  void MoreGames();
  void RateAtAppstore() {}
  void RateHere() {}
  // Lifts a paused time scale to 1 for 0.5 s of real time, then puts it back.
  engine::Routine SetTime();
  void RemoveAdds();

  bool NoAdsPurchased() const;
  bool CanShowAd() const;
  bool InhouseDisabled() const;

  // The waterfalls: the first ready candidate is shown; with none, the listed networks load and the
  // in-house interstitial stands in.
  void AppLovinAdmobAds();
  void AdmobAppLovinAds();
  void AdmobAds();
  void AppLovinAds();
  void AppLovinAdmobRewardedAds();
  void AdmobAppLovinRewardedAds();
  void AppLovinRewardedAds();
  void AdmobRewardedAds();

  // This game's store page: https://<store host>/store/apps/details?id=<package>.
  static std::string StorePage(const std::string& package);

  struct Waterfall;

 private:
  // Runs one waterfall; returns what it showed ("AdMob interstitial 2"), or empty after the fallback.
  std::string Run(const Waterfall& w);
  // Runs `w` and completes `line` with what it did.
  void RunInto(const Waterfall& w, TraceLine& line);
  // The network choice by region, memory and preference, run into `line`: `maxFirst` or `admobFirst`
  // by the preferred network, `regionRules` where the region's rules apply.
  void RunChoice(TraceLine& line, const Waterfall& maxFirst, const Waterfall& admobFirst,
                 const Waterfall& regionRules);
  void RunWaterfall(const Waterfall& w);
  void AppOpenState(bool status);
  AdmobAdsManager* Admob() const;
  AppLovinAdsManager* AppLovin() const;

  int lifts_ = 0;  // SetTime routines under way
  float liftedFrom_ = 1.0f;
};

}  // namespace ads
