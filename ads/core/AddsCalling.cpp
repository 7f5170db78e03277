/*
 * Answers the game's requests for ads by choosing a network, showing what is ready and recording
 * the decision. The public show methods check the rules first, then RunChoice picks a waterfall by
 * region, memory and preferred network. Run walks that waterfall and falls back to an in-house ad
 * when no candidate is ready. Each request fills one TraceLine on the way and records it at the
 * end. The app-open permission and the lifted time scale are shared between requests, so their
 * order matters.
 */
#include "ads/core/AddsCalling.h"

#include <cctype>
#include <string>

#include "ads/core/AdKeys.h"
#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "ads/networks/InHouse.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"

using namespace engine;

namespace ads {

namespace {

enum class Candidate {
  AppLovinInterstitial,
  AdmobInterstitial1,
  AdmobInterstitial2,
  AdmobRewardedInterstitial,
  AdmobRewarded,
  AppLovinRewarded,
};

// The name doubles as Run's success result, so it must not be empty for a candidate: RunInto takes
// an empty text to mean the in-house fallback.
const char* CandidateName(Candidate c) {
  switch (c) {
    case Candidate::AppLovinInterstitial: return "AppLovin interstitial";
    case Candidate::AdmobInterstitial1: return "AdMob interstitial 1";
    case Candidate::AdmobInterstitial2: return "AdMob interstitial 2";
    case Candidate::AdmobRewardedInterstitial: return "AdMob rewarded interstitial";
    case Candidate::AdmobRewarded: return "AdMob rewarded";
    case Candidate::AppLovinRewarded: return "AppLovin rewarded";
  }
  return "";
}

using Slot = inhouse::Slot;

std::string RegionText() { return std::to_string(adkeys::IsRussia.Get()); }

// Without a registered Adds this says "Max", in step with PreferMax, so the trace names the order
// really used.
const char* PrefName() {
  Adds* a = Adds::Instance();
  return a && a->PrefKey == Adds::AdPrefKey::Admob ? "Admob" : "Max";
}

bool PreferMax() {
  Adds* a = Adds::Instance();
  return !a || a->PrefKey == Adds::AdPrefKey::Max;
}

}  // namespace

// One fixed order of candidates. The array has room for six and count says how many are meant.
// Unlisted entries are zero-initialised, which equals AppLovinInterstitial, so a count that is too
// high would silently try that ad again.
struct AddsCalling::Waterfall {
  const char* name;
  Candidate order[6];
  int count;
  bool loadAdmob;  // networks asked to load when nothing is ready, AdMob first
  bool loadAppLovin;
};

namespace {

using C = Candidate;
using W = AddsCalling::Waterfall;
// The AppLovin interstitial leads, the four AdMob formats follow and AppLovin's rewarded ad is the
// last resort.
constexpr W kAppLovinAdmobAds{"AppLovinAdmobAds",
                              {C::AppLovinInterstitial, C::AdmobInterstitial1, C::AdmobInterstitial2,
                               C::AdmobRewardedInterstitial, C::AdmobRewarded, C::AppLovinRewarded},
                              6,
                              true,
                              true};
constexpr W kAdmobAppLovinAds{"AdmobAppLovinAds",
                              {C::AdmobInterstitial1, C::AdmobInterstitial2, C::AdmobRewardedInterstitial,
                               C::AdmobRewarded, C::AppLovinInterstitial, C::AppLovinRewarded},
                              6,
                              true,
                              true};
// RunChoice uses this on low-memory devices. With loadAppLovin false, even the fallback leaves
// AppLovin alone.
constexpr W kAdmobAds{
    "AdmobAds",
    {C::AdmobInterstitial1, C::AdmobInterstitial2, C::AdmobRewardedInterstitial, C::AdmobRewarded},
    4,
    true,
    false};
constexpr W kAppLovinAds{"AppLovinAds", {C::AppLovinInterstitial, C::AppLovinRewarded}, 2, false, true};
// The rewarded orders put rewarded formats first. An interstitial comes last, so something can
// still be shown when no rewarded ad is ready.
constexpr W kAppLovinAdmobRewardedAds{
    "AppLovinAdmobRewardedAds",
    {C::AppLovinRewarded, C::AdmobRewardedInterstitial, C::AdmobRewarded, C::AppLovinInterstitial},
    4,
    true,
    true};
constexpr W kAdmobAppLovinRewardedAds{
    "AdmobAppLovinRewardedAds",
    {C::AdmobRewardedInterstitial, C::AdmobRewarded, C::AppLovinRewarded, C::AppLovinInterstitial},
    4,
    true,
    true};
constexpr W kAppLovinRewardedAds{
    "AppLovinRewardedAds", {C::AppLovinRewarded, C::AppLovinInterstitial}, 2, false, true};
constexpr W kAdmobRewardedAds{
    "AdmobRewardedAds", {C::AdmobRewardedInterstitial, C::AdmobRewarded}, 2, true, false};

// A line about to be recorded; the entry points fill it as they decide.
TraceLine Line(const char* ad) {
  TraceLine line;
  line.ad = ad;
  return line;
}

void Decide(TraceLine& line, const char* decision, const char* reason) {
  line.decision = decision;
  line.reason = reason;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle and switches

void AddsCalling::Awake() {
  // Only the copy that RegisterInstance accepts becomes the façade, so a duplicate does not take
  // over the requests.
  if (RegisterInstance(this)) RegisterFacade(this);
}

void AddsCalling::Start() {
  // An adapter not found here is not lost: Admob() and AppLovin() look it up again on each call
  // while the stored handle is empty.
  _AdmobAdsManager = AdmobAdsManager::Instance();
  _AppLovinAdsManager = AppLovinAdsManager::Instance();
}

// The result can still be null when no adapter is registered, so callers test it before use.
AdmobAdsManager* AddsCalling::Admob() const {
  return _AdmobAdsManager ? _AdmobAdsManager.get() : AdmobAdsManager::Instance();
}

AppLovinAdsManager* AddsCalling::AppLovin() const {
  return _AppLovinAdsManager ? _AppLovinAdsManager.get() : AppLovinAdsManager::Instance();
}

bool AddsCalling::NoAdsPurchased() const { return ads::NoAdsPurchased(); }
bool AddsCalling::CanShowAd() const { return ads::CanShowAd(); }
bool AddsCalling::InhouseDisabled() const { return ads::InhouseDisabled(); }

// One adapter is told, AppLovin's by preference. With neither present the call does nothing.
void AddsCalling::AppOpenState(bool status) {
  if (AppLovinAdsManager* applovin = AppLovin())
    applovin->AppOpenState(status);
  else if (AdmobAdsManager* admob = Admob())
    admob->CanShowAppOpen = status;  // the same flag, without the AppLovin adapter in between
}

// ---------------------------------------------------------------- waterfalls

std::string AddsCalling::Run(const Waterfall& w) {
  // Withdrawn before a candidate is tried, so that an app-open ad is not allowed on top of the one
  // about to be shown.
  AppOpenState(false);
  AdmobAdsManager* admob = Admob();
  AppLovinAdsManager* applovin = AppLovin();
  for (int i = 0; i < w.count; ++i) {
    const Candidate c = w.order[i];
    // Inside this switch, continue belongs to the for loop and moves on to the next candidate,
    // while break leaves the switch and reaches the return below. A new case must keep that
    // pattern: skip with continue when not ready, show and then break. At most one candidate is
    // shown per run.
    switch (c) {
      case C::AdmobInterstitial1:
        if (!admob || !admob->isInterstitialLoaded()) continue;
        admob->ShowInterstitial();
        break;
      case C::AdmobInterstitial2:
        if (!admob || !admob->isSecondInterstitialLoaded()) continue;
        admob->ShowSecondInterstitial();
        break;
      case C::AdmobRewardedInterstitial:
        if (!admob || !admob->RewardedInterstitialAdLoaded) continue;
        admob->ShowRewardedInterstitial();
        break;
      case C::AdmobRewarded:
        if (!admob || !admob->RewardedAdLoaded) continue;
        admob->ShowRewardedAd();
        break;
      case C::AppLovinInterstitial:
        if (!applovin || !applovin->isInterstitialLoaded()) continue;
        applovin->ShowInterstitial();
        break;
      case C::AppLovinRewarded:
        if (!applovin || !applovin->isRewardedLoaded()) continue;
        applovin->ShowRewardedAd();
        break;
    }
    // Shown: the permission stays withdrawn until an adapter's loading routine gives it back.
    return CandidateName(c);
  }
  // Reached when every candidate was passed over. The networks are asked to load for a later
  // opportunity, since this one is filled by the in-house ad at once.
  if (w.loadAdmob && admob) admob->LoadAds();
  if (w.loadAppLovin && applovin) applovin->LoadAds();
  inhouse::Show(Slot::InHouseAd);
  // The AdMob banners are taken down so that they do not share the screen with the in-house ad.
  if (admob) {
    admob->HideNativeBanner();
    admob->HideBanner();
  }
  // No network ad was shown, so no adapter has one to finish and the permission is given back
  // here.
  AppOpenState(true);
  return {};
}

void AddsCalling::RunInto(const Waterfall& w, TraceLine& line) {
  line.facts.emplace_back("waterfall", w.name);
  // Run is called once and its result kept, because calling it shows the ad. For example, "AdMob
  // rewarded" gives decision Shown with that candidate, and an empty text gives InHouse.
  std::string shown = Run(w);
  if (shown.empty()) {
    Decide(line, trace::decision::InHouse, trace::reason::Fallback);
  } else {
    Decide(line, trace::decision::Shown, trace::reason::Ready);
    line.facts.emplace_back("candidate", std::move(shown));
  }
}

void AddsCalling::RunWaterfall(const Waterfall& w) {
  TraceLine line = Line("waterfall");
  RunInto(w, line);
  DecisionTrace::Record(std::move(line));
}

// These eight entry points run their waterfall directly. They do not consult the no-ads key,
// arming, region or memory rules, so a caller that needs those goes through ShowAds,
// ShowInAppsAdds or ShowRewardedAds.
void AddsCalling::AppLovinAdmobAds() { RunWaterfall(kAppLovinAdmobAds); }
void AddsCalling::AdmobAppLovinAds() { RunWaterfall(kAdmobAppLovinAds); }
void AddsCalling::AdmobAds() { RunWaterfall(kAdmobAds); }
void AddsCalling::AppLovinAds() { RunWaterfall(kAppLovinAds); }
void AddsCalling::AppLovinAdmobRewardedAds() { RunWaterfall(kAppLovinAdmobRewardedAds); }
void AddsCalling::AdmobAppLovinRewardedAds() { RunWaterfall(kAdmobAppLovinRewardedAds); }
void AddsCalling::AppLovinRewardedAds() { RunWaterfall(kAppLovinRewardedAds); }
void AddsCalling::AdmobRewardedAds() { RunWaterfall(kAdmobRewardedAds); }

// ---------------------------------------------------------------- interstitial, in-app, rewarded

void AddsCalling::RunChoice(TraceLine& line, const Waterfall& maxFirst, const Waterfall& admobFirst,
                            const Waterfall& regionRules) {
  // With region 0, enough memory and Admob preferred, admobFirst runs. With region 0 and too
  // little memory, kAdmobAds runs whatever the caller passed, rewarded requests included. Region 1
  // runs regionRules without a memory or preference check, and a stored 2 runs nothing.
  line.facts.emplace_back("region", RegionText());
  switch (RegionFlag()) {
    case Region::Normal:
      if (LowMemoryDevice()) {
        // AdMob alone: AppLovin never initialises on such a device.
        line.facts.emplace_back("gate", trace::reason::MemoryGate);
        RunInto(kAdmobAds, line);
      } else {
        line.facts.emplace_back("pref", PrefName());
        RunInto(PreferMax() ? maxFirst : admobFirst, line);
      }
      break;
    case Region::RegionRules: RunInto(regionRules, line); break;
    case Region::Unknown: Decide(line, trace::decision::Nothing, trace::reason::RegionUnknown); break;
  }
}

void AddsCalling::ShowAds() {
  TraceLine line = Line(trace::ad::Interstitial);
  // Called once, because it changes the store: a second call would use up another step of the
  // arming sequence.
  Arming arming = ArmInterstitial();
  if (arming != Arming::Pass) {
    Decide(line, trace::decision::Skipped, ArmingReason(arming));
    // Read after ArmInterstitial, so the trace holds the keys as they now stand.
    line.facts.emplace_back("Show_Ads", std::to_string(adkeys::Show_Ads.Get()));
    line.facts.emplace_back("Miss_Second_Ad", std::to_string(adkeys::Miss_Second_Ad.Get()));
  } else {
    RunChoice(line, kAppLovinAdmobAds, kAdmobAppLovinAds, kAppLovinAds);
    // Counted also after a fallback or an unknown region: the next one is skipped at P50 either way.
    CountInterstitialRun();
  }
  DecisionTrace::Record(std::move(line));
}

void AddsCalling::ShowInAppsAdds() {
  TraceLine line = Line(trace::ad::InApp);
  // The no-ads key is the one rule asked here. Arming and the P50 skip are neither consulted nor
  // advanced, so these ads do not shift the interstitial rhythm.
  if (ads::NoAdsPurchased()) {
    Decide(line, trace::decision::Skipped, trace::reason::NoAds);
  } else {
    AppOpenState(false);
    RunChoice(line, kAppLovinAdmobAds, kAdmobAppLovinAds, kAppLovinAds);
  }
  DecisionTrace::Record(std::move(line));
}

void AddsCalling::ShowRewardedAds() {
  TraceLine line = Line(trace::ad::Rewarded);
  // Neither the no-ads key nor arming is checked for rewarded ads, so they keep working after
  // RemoveAdds.
  AppOpenState(false);
  RunChoice(line, kAppLovinAdmobRewardedAds, kAdmobAppLovinRewardedAds, kAppLovinRewardedAds);
  DecisionTrace::Record(std::move(line));
}

// ---------------------------------------------------------------- banner, native, app-open

void AddsCalling::ShowBanner() {
  TraceLine line = Line(trace::ad::Banner);
  Adds* settings = Adds::Instance();
  // Without a registered Adds the banner counts as off.
  const bool bannerOn = settings && settings->Banner != Adds::BannerType::None;
  if (ads::NoAdsPurchased()) {
    Decide(line, trace::decision::Skipped, trace::reason::NoAds);
  } else if (!inhouse::CanShowBanner()) {
    Decide(line, trace::decision::Skipped, trace::reason::BannerOff);
    line.facts.emplace_back("CanShowBanner", "0");
  } else {
    line.facts.emplace_back("region", RegionText());
    AdmobAdsManager* admob = Admob();
    switch (RegionFlag()) {
      case Region::Normal:
        if (!bannerOn) {
          Decide(line, trace::decision::Skipped, trace::reason::BannerOff);
        } else {
          Decide(line, trace::decision::Requested, "AdMob banner");
          if (admob) admob->RequestBanner();
        }
        break;
      case Region::RegionRules:
        if (!bannerOn) {
          Decide(line, trace::decision::Skipped, trace::reason::BannerOff);
        } else {
          Decide(line, trace::decision::InHouse, "region");
          // The routine is started on this component, not on the adapter, so it ends when this
          // component is disabled.
          if (admob) StartCoroutine(admob->ShowInHouseBanner());
        }
        break;
      case Region::Unknown: Decide(line, trace::decision::Nothing, trace::reason::RegionUnknown); break;
    }
  }
  DecisionTrace::Record(std::move(line));
}

void AddsCalling::ShowNativeAd() {
  TraceLine line = Line(trace::ad::Native);
  AdmobAdsManager* admob = Admob();
  // The banner settings, Adds.Banner and CanShowBanner, play no part in the native ad.
  if (ads::NoAdsPurchased()) {
    Decide(line, trace::decision::Skipped, trace::reason::NoAds);
  } else {
    line.facts.emplace_back("region", RegionText());
    switch (RegionFlag()) {
      case Region::Normal:
        Decide(line, trace::decision::Requested, "AdMob native banner");
        if (admob) admob->RequestNativeBanner();
        break;
      case Region::RegionRules:
        Decide(line, trace::decision::InHouse, "region");
        if (admob) StartCoroutine(admob->ShowNativeInhouse());
        break;
      case Region::Unknown: Decide(line, trace::decision::Nothing, trace::reason::RegionUnknown); break;
    }
  }
  DecisionTrace::Record(std::move(line));
}

void AddsCalling::ShowAppOpenAd() {
  TraceLine line = Line(trace::ad::AppOpen);
  if (ads::NoAdsPurchased()) {
    Decide(line, trace::decision::Skipped, trace::reason::NoAds);
  } else if (!AppOpenArmed()) {
    Decide(line, trace::decision::Skipped, trace::reason::NotArmed);
    line.facts.emplace_back("Show_Ads", std::to_string(adkeys::Show_Ads.Get()));
    line.facts.emplace_back("Miss_Second_Ad", std::to_string(adkeys::Miss_Second_Ad.Get()));
  } else {
    line.facts.emplace_back("region", RegionText());
    switch (RegionFlag()) {
      case Region::Normal: {
        // The large in-house ad is cleared first, so that it does not sit behind or over the
        // network one.
        inhouse::Hide(Slot::Big);
        StartCoroutine(SetTime());
        AdmobAdsManager* admob = Admob();
        // What the adapter is about to do, read before it does it.
        if (!admob) {
          Decide(line, trace::decision::Nothing, "no-adapter");
        } else if (!admob->CanShowAppOpen) {
          Decide(line, trace::decision::Skipped, "permission-withdrawn");
        } else if (admob->IsAppOpenAdAvailable()) {
          Decide(line, trace::decision::Shown, trace::reason::Ready);
          line.facts.emplace_back("candidate", "AdMob app-open");
        } else {
          // NativeStatus picks between two outcomes when no app-open ad is loaded: true is
          // recorded as nothing shown, false as an in-house ad.
          Decide(line, admob->NativeStatus() ? trace::decision::Nothing : trace::decision::InHouse,
                 "none-loaded");
        }
        if (admob) admob->ShowAppOpenAd();
        break;
      }
      case Region::RegionRules:
        Decide(line, trace::decision::InHouse, "region");
        inhouse::Show(Slot::Big);
        break;
      case Region::Unknown: Decide(line, trace::decision::Nothing, trace::reason::RegionUnknown); break;
    }
  }
  DecisionTrace::Record(std::move(line));
}

// ---------------------------------------------------------------- time, store pages, no-ads

Routine AddsCalling::SetTime() {
  // Lifts that overlap (a rating page right after an app-open ad) put back the scale from before the
  // first one, not the 1 the first one set.
  if (lifts_++ == 0) liftedFrom_ = Time::timeScale();
  // A scale of 1 or more is left as it is. Take a game paused at 0 with a second lift 0.3 seconds
  // after the first: the count goes to 2, the first ending brings it to 1 and changes nothing, and
  // the second restores 0 at about 0.8 seconds.
  if (Time::timeScale() < 1.0f) Time::SetTimeScale(1.0f);
  // Waits in real time, so a scale set to 0 meanwhile cannot hold the routine up.
  co_await WaitForSecondsRealtime(0.5f);
  if (--lifts_ == 0) Time::SetTimeScale(liftedFrom_);
}

void AddsCalling::OnDisable() {
  // Its routines stop with it: a lift under way ends here.
  if (lifts_ > 0) Time::SetTimeScale(liftedFrom_);
  // Zeroed so that the next lift saves the scale afresh instead of reusing an old one.
  lifts_ = 0;
}

std::string AddsCalling::StorePage(const std::string& package) {
  // A package identifier is letters, digits, '_' and '.'; anything else is escaped so it cannot
  // change the address.
  static const char* hex = "0123456789ABCDEF";
  std::string id;
  // Read as unsigned char so that the shift gives an index of 0 to 15 for bytes above 127 too. A
  // space, 0x20, becomes "%20", and '&' becomes "%26".
  for (unsigned char c : package) {
    if (std::isalnum(c) || c == '_' || c == '.') {
      id += static_cast<char>(c);
    } else {
      id += '%';
      id += hex[c >> 4];
      id += hex[c & 15];
    }
  }
  return "https://" + AddIds::StoreHost + "/store/apps/details?id=" + id;
}

void AddsCalling::ShowRating() {
  StartCoroutine(SetTime());
  Application::OpenURL(StorePage(Application::identifier));
}

// Opens the same page as ShowRating but leaves the time scale alone.
void AddsCalling::MoreGames() { Application::OpenURL(StorePage(Application::identifier)); }

void AddsCalling::RemoveAdds() {
  // Written before anything is hidden, so a request that comes in afterwards already meets the
  // no-ads rule.
  adkeys::adspur.Set(1);
  if (AdmobAdsManager* admob = Admob()) {
    admob->HideBanner();
    admob->HideNativeBanner();
  }
  // Outside the adapter check, because in-house ads can be on screen without AdMob.
  inhouse::HideEverywhere();
}

}  // namespace ads
