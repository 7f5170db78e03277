#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ads/networks/DeviceTypeChecker.h"
#include "tests/ads/AdLayerFixture.h"

using namespace engine;
using namespace ads;
using namespace std::chrono_literals;

namespace {

class Adapters : public AdLayer {};

TEST_F(Adapters, ALoadedAppOpenAdExpiresFourHoursAfterItLoadedOnTheLocalClock) {
  AdmobAdsManager::Clock::time_point now = AdmobAdsManager::Clock::now();
  AdmobAdsManager::Now = [&now] { return now; };
  Build();
  Seconds(3);  // the first app-open load is 2 s after start, its answer half a second later
  ASSERT_TRUE(admob->appOpenAd);
  now += 4h - 1s;
  EXPECT_TRUE(admob->IsAppOpenAdAvailable());
  now += 1s;
  EXPECT_FALSE(admob->IsAppOpenAdAvailable());

  // Expired: the in-house full-screen ad stands in (no native banner is up) and a new one loads.
  TraceCapture trace;
  admobSdk().ClearCalls();
  admob->ShowAppOpenAd();
  EXPECT_EQ(InHouseAsked(trace), std::vector<std::string>{"Big"});
  EXPECT_EQ(Count(admobSdk().calls(), "show appOpen admob-ao"), 0);
  EXPECT_EQ(Count(admobSdk().calls(), "load appOpen admob-ao"), 1);
  Seconds(1);
  EXPECT_TRUE(admob->IsAppOpenAdAvailable());  // the new one lives from its own load time
}

TEST_F(Adapters, AnExpiredAppOpenAdWithANativeBannerUpShowsNoInHouseAdButStillReloads) {
  AdmobAdsManager::Clock::time_point now = AdmobAdsManager::Clock::now();
  AdmobAdsManager::Now = [&now] { return now; };
  Build();
  Seconds(3);
  admob->RequestNativeBanner();
  now += 5h;
  TraceCapture trace;
  admobSdk().ClearCalls();
  admob->ShowAppOpenAd();
  EXPECT_TRUE(InHouseAsked(trace).empty());
  EXPECT_EQ(Count(admobSdk().calls(), "load appOpen admob-ao"), 1);
}

// A second LoadAds before the first routine's wait is over replaces it: the formats load once.
TEST_F(Adapters, TwoQuickLoadAdsRunOneLoadingRoutine) {
  struct Case {
    const char* adapter;
    bool admobAdapter;
  };
  for (Case c : {Case{"AdMob", true}, Case{"AppLovin", false}}) {
    SCOPED_TRACE(c.adapter);
    Build();
    Seconds(5);
    // Nothing loaded anywhere, so a routine that runs asks for every format.
    admob->interstitial->Destroy();
    admob->secondinterstitial->Destroy();
    AddIds::AppLovinInterstitialId = "00000000000000aa";
    admobSdk().ClearCalls();
    applovinSdk().ClearCalls();
    auto loadAds = [&] { c.admobAdapter ? admob->LoadAds() : applovin->LoadAds(); };
    loadAds();
    Seconds(0.5);
    loadAds();
    Seconds(0.75);  // past the first routine's second, short of the second's
    EXPECT_EQ(Count(admobSdk().calls(), "load interstitial admob-int"), 0);
    Seconds(0.5);
    EXPECT_EQ(Count(admobSdk().calls(), "load interstitial admob-int"), 2);  // slot 1 and slot 2, once
    EXPECT_EQ(Count(applovinSdk().calls(), "load interstitial 00000000000000aa"), 1);
    TearDown();
    SetUp();
  }
}

TEST_F(Adapters, ClosingAnInterstitialWhilePausedSetsTheTimeScaleBackToOne) {
  Build({"admob.closeAfter=0"});
  Seconds(1);
  ASSERT_TRUE(admob->isInterstitialLoaded());
  Time::SetTimeScale(0.0001f);  // the pause menu's slow-down
  admob->ShowInterstitial();
  Seconds(0.1);
  ASSERT_TRUE(platform->fullScreenShowing());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  platform->PressClose(platform->visibleAds().back().id);
  Seconds(0.1);
  EXPECT_FALSE(platform->fullScreenShowing());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(admob->loadingRunning());
}

// The SDK may answer on a thread of its own; the adapter's state still changes on the main thread, at
// the frame after the answer.
TEST_F(Adapters, AnswersFromTheSdkThreadReachTheAdapterThroughTheMainThreadQueue) {
  Build({"admob.offThread=true", "applovin.offThread=true", "admob.closeAfter=0.5"});
  Seconds(5);
  EXPECT_TRUE(admob->isInterstitialLoaded());
  EXPECT_TRUE(admob->RewardedAdLoaded);
  EXPECT_TRUE(applovin->isInterstitialLoaded());
  admob->ShowInterstitial();
  Seconds(0.2);
  EXPECT_FALSE(admob->CanShowAppOpen);  // opened
  Seconds(2);
  EXPECT_TRUE(admob->CanShowAppOpen);  // closed, reloaded, permission back
  EXPECT_TRUE(admob->isInterstitialLoaded());
}

TEST_F(Adapters, ALowMemoryDeviceLoadsNoRewardedFormatUsesTheStaticUnitsAndNeverStartsAppLovin) {
  device().memoryMB = 2499;
  Build({}, Adds::BannerType::TopBanner, Adds::Memory::_2GB);
  Seconds(5);
  const auto& calls = admobSdk().calls();
  EXPECT_EQ(Count(calls, "load interstitial admob-int-static"), 2);  // both slots
  EXPECT_EQ(Count(calls, "load interstitial admob-int"), 0);
  EXPECT_EQ(Count(calls, "load appOpen admob-ao-static"), 1);
  EXPECT_EQ(Count(calls, "load rewarded admob-rv"), 0);
  EXPECT_EQ(Count(calls, "load rewardedInterstitial admob-rvint"), 0);
  EXPECT_FALSE(applovinSdk().IsInitialized());
  EXPECT_EQ(Count(applovinSdk().calls(), "initialize"), 0);
  // Its loading routine still tops AdMob up and gives the permission back.
  admob->CanShowAppOpen = false;
  applovin->LoadAds();
  Seconds(1.1);
  EXPECT_TRUE(admob->CanShowAppOpen);
}

// The AppLovin routine tops AdMob up only under the normal region rules, and waits game time: while the
// game is stopped the app-open permission stays withdrawn.
TEST_F(Adapters, TheAppLovinRoutineTopsUpAdmobOnlyInRegionZeroAndWaitsGameTime) {
  struct Case {
    int region;
    float timeScale;
    int admobLoads;  // slot 1 and slot 2 asked again
    bool permission;
  };
  const Case cases[] = {{0, 1.0f, 2, true}, {1, 1.0f, 0, true}, {0, 0.0f, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("IsRussia " + std::to_string(c.region) + ", time scale " + std::to_string(c.timeScale));
    Build();
    Seconds(5);
    adkeys::IsRussia.Set(c.region);
    admob->interstitial->Destroy();
    admob->secondinterstitial->Destroy();
    admob->CanShowAppOpen = false;
    admobSdk().ClearCalls();
    Time::SetTimeScale(c.timeScale);
    applovin->LoadAds();
    Seconds(1.5);
    EXPECT_EQ(Count(admobSdk().calls(), "load interstitial admob-int"), c.admobLoads);
    EXPECT_EQ(admob->CanShowAppOpen, c.permission);
    Time::SetTimeScale(1.0f);
    TearDown();
    SetUp();
  }
}

TEST(DeviceType, PhoneByShapeOrSizeTabletOtherwise) {
  using T = DeviceTypeChecker::ENUM_Device_Type;
  struct Case {
    int width, height;
    float dpi;
    T expected;
  };
  // 1920 x 1080 at 315 dpi is 7 inches; 1280 x 800 at 232.23 dpi is 6.5.
  const Case cases[] = {
      {1920, 1080, 315.0f, T::Tablet}, {1080, 1920, 315.0f, T::Tablet}, {2400, 1080, 100.0f, T::Phone},
      {2400, 1080, 1000.0f, T::Phone}, {1280, 800, 232.23f, T::Phone},  {1920, 1080, 0.0f, T::Tablet},
      {2400, 1080, 0.0f, T::Phone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(DeviceTypeChecker::TypeOf(c.width, c.height, c.dpi), c.expected);
  }
}

TEST_F(Adapters, BannerSizesFollowTheDeviceType) {
  struct Case {
    int width, height;
    float dpi;
    const char *banner, *native;
  };
  const Case cases[] = {
      {1920, 1080, 315.0f, "create banner admob-banner 468x90", "create mrec admob-native 360x300"},
      {2400, 1080, 400.0f, "create banner admob-banner 320x50", "create mrec admob-native 300x250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner);
    device().width = c.width, device().height = c.height, device().dpi = c.dpi;
    Build();
    admob->RequestBanner();
    admob->RequestNativeBanner();
    EXPECT_EQ(Count(admobSdk().calls(), c.banner), 1);
    EXPECT_EQ(Count(admobSdk().calls(), c.native), 1);
    TearDown();
    SetUp();
  }
}

TEST_F(Adapters, AFailedBannerIsReplacedByTheInHouseBannerOfItsKindATenthOfASecondLater) {
  Build({"admob.fill.banner=0"}, Adds::BannerType::SmartBanner);
  TraceCapture trace;
  admob->RequestBanner();
  Seconds(0.55);
  EXPECT_TRUE(InHouseAsked(trace).empty());
  Seconds(0.15);
  EXPECT_EQ(InHouseAsked(trace), std::vector<std::string>{"SmartBanner"});
  EXPECT_FALSE(admob->bannerView);
}

}  // namespace
