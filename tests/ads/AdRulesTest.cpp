/*
 * Checks when an interstitial opportunity runs or is skipped and when app-open ads are armed. The
 * state lies in stored keys, so a test writes keys or settings, takes opportunities through the
 * fixture and compares the verdicts with the keys left behind. ArmAtStart plays the part of a new
 * application start on the same store.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ads/core/AdKeys.h"
#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/core/DecisionTrace.h"
#include "engine/core/GameObject.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using ads::Arming;
namespace adkeys = ads::adkeys;

namespace {

class Rules : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    adds = GameObject::Create("Ads")->AddComponent<ads::Adds>();
  }
  // One interstitial opportunity as the façade takes it.
  Arming Opportunity() {
    // Only a passed opportunity is counted as a run; the skipped ones go back to the caller
    // uncounted.
    Arming a = ads::ArmInterstitial();
    if (a == Arming::Pass) ads::CountInterstitialRun();
    return a;
  }
  ads::Adds* adds = nullptr;
};

// Walks a new player's first opportunities for three miss counts. With 0 the first two are
// skipped, and app-open becomes armed at the second, when the second key is written.
TEST_F(Rules, FreshInstallArmingByMissCount) {
  const struct {
    int missCount;
    std::vector<Arming> opportunities;
    std::vector<bool> appOpenAfter;  // after each opportunity
  } cases[] = {
      {1, {Arming::FirstSkipped, Arming::Pass, Arming::Pass}, {true, true, true}},
      {0,
       {Arming::FirstSkipped, Arming::SecondSkipped, Arming::Pass, Arming::Pass},
       {false, true, true, true}},
      // Any other value skips one but leaves the second key, so app-open waits for a later start.
      {2, {Arming::FirstSkipped, Arming::Pass, Arming::Pass}, {false, false, false}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.missCount);
    // Each case needs an empty store, or the keys armed by the case before would let its first
    // opportunity pass.
    Prefs::Install(nullptr);
    ads::AddIds::AdsMissCount = c.missCount;
    for (size_t i = 0; i < c.opportunities.size(); ++i) {
      EXPECT_EQ(Opportunity(), c.opportunities[i]) << "opportunity " << i;
      // Read after the opportunity, because taking it is what may write the keys.
      EXPECT_EQ(ads::AppOpenArmed(), c.appOpenAfter[i]) << "opportunity " << i;
    }
    EXPECT_EQ(adkeys::Show_Ads.Get(), 1);
    ads::ArmAtStart();  // the next application start
    EXPECT_TRUE(ads::AppOpenArmed());
    EXPECT_EQ(Opportunity(), Arming::Pass);
  }
}

TEST_F(Rules, EveryStoppedOpportunityLeavesOneTraceLineWithTheKeysAsWritten) {
  ads::AddIds::AdsMissCount = 0;
  adds->Ads = ads::Adds::AdsPercentage::P50;
  ads::TraceCapture trace;
  // The five verdicts are two arming skips, a pass, a P50 skip and a pass. RecordArming adds no
  // line for a pass, which leaves three.
  for (int i = 0; i < 5; ++i) ads::RecordArming(ads::trace::ad::Interstitial, Opportunity());
  const auto& lines = trace.Lines();
  ASSERT_EQ(lines.size(), 3u);  // not armed, second arming, (waterfall: the façade's line), P50, (waterfall)
  EXPECT_EQ(lines[0].reason, "not-armed");
  EXPECT_EQ(lines[0].Fact("Show_Ads"), "1");
  EXPECT_EQ(lines[0].Fact("Miss_Second_Ad"), "0");
  EXPECT_EQ(lines[1].reason, "second-arming");
  EXPECT_EQ(lines[1].Fact("Miss_Second_Ad"), "1");
  EXPECT_EQ(lines[2].reason, "p50-skip");
  // The skip has already put LessAds back to 0 when the line is recorded, so the trace shows the
  // new value and not the 1 that caused the skip.
  EXPECT_EQ(lines[2].Fact("LessAds"), "0");
  EXPECT_EQ(lines[2].Fact("AdsMissCount"), "0");
}

TEST_F(Rules, P50AlternatesAndEveryStartRunsTheFirstOpportunity) {
  // With both keys set the arming skips are over, so the skips seen below come from P50 alone.
  adkeys::Show_Ads.Set(1);
  adkeys::Miss_Second_Ad.Set(1);
  adds->Ads = ads::Adds::AdsPercentage::P50;
  const std::vector<Arming> run = {Arming::Pass, Arming::P50Skipped, Arming::Pass, Arming::P50Skipped,
                                   Arming::Pass};
  std::vector<Arming> got;
  for (size_t i = 0; i < run.size(); ++i) got.push_back(Opportunity());
  EXPECT_EQ(got, run);
  EXPECT_EQ(adkeys::LessAds.Get(), 1);  // the last one ran, so the next would be skipped...
  ads::ArmAtStart();                    // ...but a restart clears it
  EXPECT_EQ(Opportunity(), Arming::Pass);
  EXPECT_EQ(Opportunity(), Arming::P50Skipped);

  // P100 never skips, whatever "LessAds" holds.
  adds->Ads = ads::Adds::AdsPercentage::P100;
  adkeys::LessAds.Set(1);
  EXPECT_EQ(Opportunity(), Arming::Pass);
  EXPECT_EQ(Opportunity(), Arming::Pass);
}

// The purchase key is checked ahead of the arming: three refused opportunities leave both keys at
// 0, and fully armed keys do not open app-open ads while it is set. Clearing it brings the earlier
// arming back into force.
TEST_F(Rules, RemovedAdsStopEverythingAndLeaveTheArmingWhereItWas) {
  adkeys::adspur.Set(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Opportunity(), Arming::NoAds);
  EXPECT_EQ(adkeys::Show_Ads.Get(), 0);
  EXPECT_EQ(adkeys::Miss_Second_Ad.Get(), 0);
  adkeys::Show_Ads.Set(1);
  adkeys::Miss_Second_Ad.Set(1);
  EXPECT_FALSE(ads::AppOpenArmed());
  adkeys::adspur.Set(0);
  EXPECT_TRUE(ads::AppOpenArmed());
}

// Values other than 0 and 1, negative ones included, must read as Unknown and not fall into either
// known region.
TEST_F(Rules, RegionFlagIsNormalOnlyForZeroAndRegionRulesOnlyForOne) {
  EXPECT_EQ(ads::RegionFlag(), ads::Region::Normal);  // never written
  const std::pair<int, ads::Region> cases[] = {{0, ads::Region::Normal},
                                               {1, ads::Region::RegionRules},
                                               {2, ads::Region::Unknown},
                                               {-1, ads::Region::Unknown}};
  for (auto& [stored, region] : cases) {
    adkeys::IsRussia.Set(stored);
    EXPECT_EQ(ads::RegionFlag(), region) << stored;
  }
}

// The comparison is with 1 itself, not with any non-zero value, so a 2 in either key leaves
// app-open unarmed.
TEST_F(Rules, AppOpenNeedsBothKeysAtExactlyOne) {
  const struct {
    int show, second;
    bool armed;
  } cases[] = {{1, 1, true}, {2, 1, false}, {1, 2, false}, {1, 0, false}, {0, 1, false}};
  for (auto& c : cases) {
    adkeys::Show_Ads.Set(c.show);
    adkeys::Miss_Second_Ad.Set(c.second);
    EXPECT_EQ(ads::AppOpenArmed(), c.armed) << c.show << " " << c.second;
  }
  // A start after any arming writes both back to 1.
  adkeys::Show_Ads.Set(2);
  adkeys::Miss_Second_Ad.Set(0);
  ads::ArmAtStart();
  EXPECT_TRUE(ads::AppOpenArmed());
}

}  // namespace
