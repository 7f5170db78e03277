#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ads/AdLayerFixture.h"

using namespace engine;
using namespace ads;

namespace {

enum Candidate { ALInt, AMInt1, AMInt2, AMRvInt, AMRv, ALRv };
const char* const kNames[] = {"AppLovin interstitial",       "AdMob interstitial 1", "AdMob interstitial 2",
                              "AdMob rewarded interstitial", "AdMob rewarded",       "AppLovin rewarded"};

struct WaterfallCase {
  const char* name;
  void (AddsCalling::*run)();
  std::vector<Candidate> order;
  bool loadsAdmob, loadsAppLovin;
};

// The orders as the game's ad plan lists them, written out here independently of the façade's table.
const WaterfallCase kWaterfalls[] = {
    {"AppLovinAdmobAds",
     &AddsCalling::AppLovinAdmobAds,
     {ALInt, AMInt1, AMInt2, AMRvInt, AMRv, ALRv},
     true,
     true},
    {"AdmobAppLovinAds",
     &AddsCalling::AdmobAppLovinAds,
     {AMInt1, AMInt2, AMRvInt, AMRv, ALInt, ALRv},
     true,
     true},
    {"AdmobAds", &AddsCalling::AdmobAds, {AMInt1, AMInt2, AMRvInt, AMRv}, true, false},
    {"AppLovinAds", &AddsCalling::AppLovinAds, {ALInt, ALRv}, false, true},
    {"AppLovinAdmobRewardedAds",
     &AddsCalling::AppLovinAdmobRewardedAds,
     {ALRv, AMRvInt, AMRv, ALInt},
     true,
     true},
    {"AdmobAppLovinRewardedAds",
     &AddsCalling::AdmobAppLovinRewardedAds,
     {AMRvInt, AMRv, ALRv, ALInt},
     true,
     true},
    {"AppLovinRewardedAds", &AddsCalling::AppLovinRewardedAds, {ALRv, ALInt}, false, true},
    {"AdmobRewardedAds", &AddsCalling::AdmobRewardedAds, {AMRvInt, AMRv}, true, false},
};

class Waterfalls : public AdLayer {
 protected:
  // Every network format filled and loaded: AppLovin initialises 3 s in, AdMob loads at once.
  void BuildAllReady() {
    Build();
    Arm();
    Seconds(5);
    for (int c = ALInt; c <= ALRv; ++c) ASSERT_TRUE(Ready(Candidate(c))) << kNames[c];
  }

  bool Ready(Candidate c) {
    switch (c) {
      case ALInt: return applovin->isInterstitialLoaded();
      case AMInt1: return admob->isInterstitialLoaded();
      case AMInt2: return admob->isSecondInterstitialLoaded();
      case AMRvInt: return admob->RewardedInterstitialAdLoaded;
      case AMRv: return admob->RewardedAdLoaded;
      case ALRv: return applovin->isRewardedLoaded();
    }
    return false;
  }

  void MakeUnready(Candidate c) {
    switch (c) {
      // An AppLovin unit nobody loaded is not ready.
      case ALInt: AddIds::AppLovinInterstitialId = "00000000000000aa"; break;
      case AMInt1: admob->interstitial->Destroy(); break;
      case AMInt2: admob->secondinterstitial->Destroy(); break;
      case AMRvInt: admob->RewardedInterstitialAdLoaded = false; break;
      case AMRv: admob->RewardedAdLoaded = false; break;
      case ALRv: AddIds::AppLovinRVId = "00000000000000bb"; break;
    }
  }

  // Which formats were shown, read from the SDKs themselves.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    if (admob->interstitial && admob->interstitial->shown()) out.push_back(kNames[AMInt1]);
    if (admob->secondinterstitial && admob->secondinterstitial->shown()) out.push_back(kNames[AMInt2]);
    if (admob->rewardedInterstitialAd && admob->rewardedInterstitialAd->shown())
      out.push_back(kNames[AMRvInt]);
    if (admob->rewardedAd && admob->rewardedAd->shown()) out.push_back(kNames[AMRv]);
    for (const std::string& call : applovinSdk().calls()) {
      if (call.rfind("show interstitial", 0) == 0) out.push_back(kNames[ALInt]);
      if (call.rfind("show rewarded", 0) == 0) out.push_back(kNames[ALRv]);
    }
    return out;
  }
};

TEST_F(Waterfalls, WithExactlyOneCandidateReadyEachShowsThatOneAndKeepsThePermissionWithdrawn) {
  for (const WaterfallCase& w : kWaterfalls) {
    for (Candidate only : w.order) {
      SCOPED_TRACE(std::string(w.name) + " with only " + kNames[only] + " ready");
      BuildAllReady();
      for (int c = ALInt; c <= ALRv; ++c)
        if (c != only) MakeUnready(Candidate(c));
      TraceCapture trace;
      std::invoke(w.run, facade);
      Seconds(0.1);
      EXPECT_EQ(Shown(), std::vector<std::string>{kNames[only]});
      EXPECT_FALSE(admob->CanShowAppOpen);
      EXPECT_FALSE(admob->loadingRunning());
      EXPECT_TRUE(InHouseAsked(trace).empty());
      TearDown();
      SetUp();
    }
  }
}

// With every candidate from position k on ready, the one at k is shown: the whole order, not only its head.
TEST_F(Waterfalls, TheFirstReadyCandidateInTheOrderWins) {
  for (const WaterfallCase& w : kWaterfalls) {
    for (size_t k = 0; k < w.order.size(); ++k) {
      SCOPED_TRACE(std::string(w.name) + " from " + kNames[w.order[k]] + " on");
      BuildAllReady();
      for (size_t i = 0; i < k; ++i) MakeUnready(w.order[i]);
      std::invoke(w.run, facade);
      Seconds(0.1);
      EXPECT_EQ(Shown(), std::vector<std::string>{kNames[w.order[k]]});
      TearDown();
      SetUp();
    }
  }
}

TEST_F(Waterfalls,
       WithNothingReadyTheListedNetworksLoadTheInHouseAdStandsInBannersGoAndThePermissionReturns) {
  for (const WaterfallCase& w : kWaterfalls) {
    SCOPED_TRACE(w.name);
    BuildAllReady();
    admob->RequestBanner();
    admob->RequestNativeBanner();
    Seconds(1);
    ASSERT_TRUE(admob->bannerView && admob->NativebannerView);
    for (int c = ALInt; c <= ALRv; ++c) MakeUnready(Candidate(c));
    admob->CanShowAppOpen = false;
    TraceCapture trace;
    std::invoke(w.run, facade);
    EXPECT_EQ(admob->loadingRunning(), w.loadsAdmob);
    EXPECT_EQ(applovin->loadingRunning(), w.loadsAppLovin);
    EXPECT_EQ(InHouseAsked(trace), std::vector<std::string>{"InhouseAd"});
    EXPECT_FALSE(admob->bannerView);
    EXPECT_FALSE(admob->NativebannerView);
    EXPECT_TRUE(admob->CanShowAppOpen);
    EXPECT_TRUE(Shown().empty());
    // A second later the missing AdMob formats are asked for: by the AdMob routine, or, under the normal
    // region rules, by the AppLovin routine's top-up.
    admobSdk().ClearCalls();
    Seconds(1.1);
    EXPECT_GE(Count(admobSdk().calls(), "load interstitial admob-int"), 2);
    TearDown();
    SetUp();
  }
}

// The device-memory gate: on a low-memory device an interstitial or rewarded opportunity never asks
// AppLovin, even with an AppLovin ad ready and AppLovin preferred.
TEST_F(Waterfalls, ALowMemoryDeviceAsksAdmobAloneWhateverThePreference) {
  struct Case {
    bool lowMemory;
    void (AddsCalling::*request)();
    const char* expectShown;  // null: the in-house fallback
  };
  const Case cases[] = {
      {false, &AddsCalling::ShowAds, kNames[ALInt]},
      {true, &AddsCalling::ShowAds, nullptr},
      {false, &AddsCalling::ShowRewardedAds, kNames[ALRv]},
      {true, &AddsCalling::ShowRewardedAds, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowMemory ? "low memory, " : "enough memory, ") +
                 (c.request == &AddsCalling::ShowAds ? "ShowAds" : "ShowRewardedAds"));
    BuildAllReady();
    settings->PrefKey = Adds::AdPrefKey::Max;
    // Only AppLovin has an ad; the memory is judged at the request, so it may drop after the loads.
    for (Candidate a : {AMInt1, AMInt2, AMRvInt, AMRv}) MakeUnready(a);
    if (c.lowMemory) {
      settings->deviceMemNeeded = 1500;
      settings->deviceMem = 1499;
    }
    TraceCapture trace;
    std::invoke(c.request, facade);
    Seconds(0.1);
    EXPECT_EQ(Shown(), c.expectShown ? std::vector<std::string>{c.expectShown} : std::vector<std::string>{});
    if (c.lowMemory) {
      EXPECT_EQ(InHouseAsked(trace), std::vector<std::string>{"InhouseAd"});
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
