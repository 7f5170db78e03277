/*
 * Drives the ad layer's entry points and compares the SDK calls and in-house placements they
 * cause. BuildLoaded brings the layer to a state with ads ready; Request then empties the recorded
 * calls, makes one request and returns what it put up as readable strings. Around that pair the
 * tests vary the region flag, the removal of ads, the banner type and the banner permission, while
 * the last two follow the decision trace over time. Loops that need a fresh layer for each row
 * call TearDown and SetUp themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ads/AdLayerFixture.h"

using namespace engine;
using namespace ads;

namespace {

class Facade : public AdLayer {
 protected:
  // Everything filled and loaded, ads armed.
  void BuildLoaded() {
    Build();
    Arm();
    Seconds(5);
    // Without these checks a row that expects nothing could pass merely because no ad was ready. A
    // failed ASSERT leaves only this helper, so the calling test still runs on.
    ASSERT_TRUE(admob->IsAppOpenAdAvailable());
    ASSERT_TRUE(applovin->isInterstitialLoaded());
  }
  // What one request made happen: the SDK calls that put something up, and the in-house placements asked.
  std::vector<std::string> Request(void (AddsCalling::*request)()) {
    // Drops what was recorded while the layer loaded, so the result holds this request's calls
    // alone.
    admobSdk().ClearCalls();
    applovinSdk().ClearCalls();
    TraceCapture trace;
    std::invoke(request, facade);
    Seconds(0.2);  // the in-house banner and native ads of the region rules come 0.1 s later
    std::vector<std::string> out;
    // The result is grouped by source, AdMob then AppLovin then in-house, and not by time, so an
    // expected list with several entries must follow that grouping. AdMob banners are recognised
    // by their "create" call; calls with other prefixes are left out.
    for (const std::string& c : admobSdk().calls())
      if (c.rfind("create", 0) == 0 || c.rfind("show", 0) == 0) out.push_back("AdMob " + c);
    for (const std::string& c : applovinSdk().calls())
      if (c.rfind("show", 0) == 0) out.push_back("AppLovin " + c);
    for (const std::string& kind : InHouseAsked(trace)) out.push_back("in-house " + kind);
    return out;
  }
};

using V = std::vector<std::string>;

// Flag 0 sends banner, native and app-open requests to AdMob and flag 1 sends them to the in-house
// placements, while interstitial and rewarded stay with AppLovin under both. Flag 2 gives an empty
// list for each entry point.
TEST_F(Facade, EachEntryPointFollowsTheRegionFlagAndAnUnknownFlagMatchesNoRule) {
  struct Case {
    int region;
    const char* name;
    void (AddsCalling::*request)();
    V expected;
  };
  const Case cases[] = {
      {0, "ShowAds", &AddsCalling::ShowAds, {"AppLovin show interstitial 0123456789abcdef"}},
      {1, "ShowAds", &AddsCalling::ShowAds, {"AppLovin show interstitial 0123456789abcdef"}},
      {2, "ShowAds", &AddsCalling::ShowAds, {}},
      {0, "ShowRewardedAds", &AddsCalling::ShowRewardedAds, {"AppLovin show rewarded fedcba9876543210"}},
      {1, "ShowRewardedAds", &AddsCalling::ShowRewardedAds, {"AppLovin show rewarded fedcba9876543210"}},
      {2, "ShowRewardedAds", &AddsCalling::ShowRewardedAds, {}},
      {0, "ShowBanner", &AddsCalling::ShowBanner, {"AdMob create banner admob-banner 468x90"}},
      {1, "ShowBanner", &AddsCalling::ShowBanner, {"in-house TopBanner"}},
      {2, "ShowBanner", &AddsCalling::ShowBanner, {}},
      {0, "ShowNativeAd", &AddsCalling::ShowNativeAd, {"AdMob create mrec admob-native 360x300"}},
      {1, "ShowNativeAd", &AddsCalling::ShowNativeAd, {"in-house Native"}},
      {2, "ShowNativeAd", &AddsCalling::ShowNativeAd, {}},
      {0, "ShowAppOpenAd", &AddsCalling::ShowAppOpenAd, {"AdMob show appOpen admob-ao"}},
      {1, "ShowAppOpenAd", &AddsCalling::ShowAppOpenAd, {"in-house Big"}},
      {2, "ShowAppOpenAd", &AddsCalling::ShowAppOpenAd, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with IsRussia " + std::to_string(c.region));
    BuildLoaded();
    // Set after loading, so the row also shows that the value at the time of the request decides.
    adkeys::IsRussia.Set(c.region);
    EXPECT_EQ(Request(c.request), c.expected);
    // The extra pair fits between the SetUp and TearDown that gtest runs around the whole test, so
    // the calls stay balanced and the next row inherits no shown ad or changed flag.
    TearDown();
    SetUp();
  }
}

TEST_F(Facade, RemovedAdsStopEveryEntryPointButTheRewardedOne) {
  struct Case {
    const char* name;
    void (AddsCalling::*request)();
    V expected;
  };
  const Case cases[] = {
      {"ShowAds", &AddsCalling::ShowAds, {}},
      {"ShowInAppsAdds", &AddsCalling::ShowInAppsAdds, {}},
      {"ShowBanner", &AddsCalling::ShowBanner, {}},
      {"ShowNativeAd", &AddsCalling::ShowNativeAd, {}},
      {"ShowAppOpenAd", &AddsCalling::ShowAppOpenAd, {}},
      {"ShowRewardedAds", &AddsCalling::ShowRewardedAds, {"AppLovin show rewarded fedcba9876543210"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildLoaded();
    // Removal comes after loading, so ads are ready and the empty results come from the removal.
    facade->RemoveAdds();
    EXPECT_EQ(Request(c.request), c.expected);
    TearDown();
    SetUp();
  }
}

TEST_F(Facade, RemoveAddsTakesTheBannersDown) {
  BuildLoaded();
  // Asks AdMob directly, past the facade and its region rules, to have two ads on screen before
  // the removal.
  admob->RequestBanner();
  admob->RequestNativeBanner();
  Seconds(1);
  ASSERT_EQ(platform->visibleAds().size(), 2u);
  facade->RemoveAdds();
  EXPECT_EQ(adkeys::adspur.Get(), 1);
  EXPECT_TRUE(platform->visibleAds().empty());
}

TEST_F(Facade, BannerTypeNoneOrAWithdrawnBannerPermissionShowsNoBanner) {
  for (bool none : {true, false}) {
    SCOPED_TRACE(none ? "Banner None" : "CanShowBanner false");
    Build({}, none ? Adds::BannerType::None : Adds::BannerType::TopBanner);
    Arm();
    Seconds(1);
    // The banner type goes in through Build, but the permission is withdrawn on a layer that is
    // already running.
    if (!none) permission->CanShowBanner = false;
    // Region 0 would take the AdMob path and region 1 the in-house one, so both have to respect
    // the same two switches.
    for (int region : {0, 1}) {
      adkeys::IsRussia.Set(region);
      EXPECT_EQ(Request(&AddsCalling::ShowBanner), V{}) << "region " << region;
    }
    TearDown();
    SetUp();
  }
}

// The ad layer's own start-up: the banner after 7 s of game time and the app-open ad 2 s later, which a
// fresh install refuses and a later start shows.
TEST_F(Facade, TheStartUpAsksForTheBannerThenTheAppOpenAdWhichOnlyAnArmedStartShows) {
  for (bool armed : {false, true}) {
    SCOPED_TRACE(armed ? "a later start" : "a fresh install");
    // Has to be stored before Build so that the start-up already finds the ads armed.
    if (armed) adkeys::Show_Ads.Set(1);  // a first opportunity came in an earlier run
    Build();
    TraceCapture trace;
    // The steps straddle the deadlines: 6.9 s is just short of the banner's 7 s, 7.1 s is past it,
    // and 9.1 s is past the app-open request at 9 s.
    Seconds(6.9);
    EXPECT_TRUE(trace.For(trace::ad::Banner).empty());
    Seconds(0.2);
    ASSERT_EQ(trace.For(trace::ad::Banner).size(), 1u);
    Seconds(2);
    std::vector<TraceLine> appOpen = trace.For(trace::ad::AppOpen);
    ASSERT_EQ(appOpen.size(), 1u);
    // A refusal leaves a trace line too, so both rows expect one line and differ in its decision.
    EXPECT_EQ(appOpen[0].decision, armed ? trace::decision::Shown : trace::decision::Skipped);
    EXPECT_EQ(Count(admobSdk().calls(), "show appOpen admob-ao"), armed ? 1 : 0);
    TearDown();
    SetUp();
  }
}

// Coming back to the foreground asks for the app-open ad through the SDK's next-frame queue; while a
// full-screen ad has the permission withdrawn, the return shows nothing.
TEST_F(Facade, TheForegroundHookShowsTheAppOpenAdOnlyWithThePermission) {
  for (bool permitted : {true, false}) {
    SCOPED_TRACE(permitted ? "permission given" : "permission withdrawn");
    BuildLoaded();
    admob->CanShowAppOpen = permitted;
    platform->SetApplicationForeground(false);
    // Emptied while in the background, so the count below covers the return alone.
    admobSdk().ClearCalls();
    TraceCapture trace;
    platform->SetApplicationForeground(true);
    EXPECT_TRUE(trace.For(trace::ad::AppOpen).empty());  // not from inside the notification
    Seconds(0.1);
    ASSERT_EQ(trace.For(trace::ad::AppOpen).size(), 1u);
    EXPECT_EQ(Count(admobSdk().calls(), "show appOpen admob-ao"), permitted ? 1 : 0);
    TearDown();
    SetUp();
  }
}

}  // namespace
