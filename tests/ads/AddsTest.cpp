/*
 * Checks how the ad settings component reads its text settings, gates on device memory, starts up
 * and loads its deployment file. The text setters are called on bare Adds objects, while the other
 * tests put the component on a GameObject, because creation and the first frame do the start-up
 * work. Results are read back from the component, from the free functions in ads and from stored
 * keys, which outlive a single object and are reset by the fixture. FakeFacade stands in for the
 * ad layer and notes the game time of each request. DeploymentFile writes small JSON texts to a
 * temporary file and expects a faulty one to change nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ads/core/AdKeys.h"
#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/Adds.h"
#include "ads/core/AdsFacade.h"
#include "engine/core/GameObject.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using ads::Adds;
namespace fs = std::filesystem;

namespace {

using Pref = Adds::AdPrefKey;

// Letter case is ignored but blanks are not trimmed, so " admob" counts as unknown. It is tried
// from both starting values, because a setter that fell back to one fixed provider would pass from
// one of them and fail from the other.
TEST_F(AdsTest, SetPreferenceMatchesProviderNamesInAnyCaseAndKeepsThePreferenceOtherwise) {
  const struct {
    std::optional<std::string_view> name;
    Pref before, after;
    bool logged;
  } cases[] = {
      {"max", Pref::Admob, Pref::Max, false},      {"MaX", Pref::Admob, Pref::Max, false},
      {"APPLOVIN", Pref::Admob, Pref::Max, false}, {"AdMob", Pref::Max, Pref::Admob, false},
      {" admob", Pref::Max, Pref::Max, true},      {" admob", Pref::Admob, Pref::Admob, true},
      {"", Pref::Admob, Pref::Admob, true},        {std::nullopt, Pref::Max, Pref::Max, true},
  };
  for (auto& c : cases) {
    Adds adds;
    adds.PrefKey = c.before;
    LogCapture log;
    adds.SetPreference(c.name);
    SCOPED_TRACE(std::string(c.name.value_or("(missing)")));
    EXPECT_EQ(adds.PrefKey, c.after);
    EXPECT_EQ(log.Contains("NO AD PREF KEY FOUND"), c.logged);
  }
}

TEST_F(AdsTest, PercentageIsP50OnlyForExactlyFiftyAndInhouseOffOnlyForYes) {
  using P = Adds::AdsPercentage;
  const std::pair<std::optional<std::string_view>, P> percentages[] = {
      {"50", P::P50}, {"50%", P::P100}, {" 50", P::P100}, {"100", P::P100}, {std::nullopt, P::P100}};
  for (auto& [text, want] : percentages) {
    Adds adds;
    // Starting at P50 makes a P100 result prove a write: "50%" or a missing text must move the
    // value back to P100, not leave the old one standing.
    adds.Ads = P::P50;
    adds.SetAdsPercentage(text);
    EXPECT_EQ(adds.Ads, want) << text.value_or("(missing)");
  }
  using S = Adds::InhouseStatus;
  const std::pair<std::optional<std::string_view>, S> switches[] = {
      {"YES", S::Yes}, {"yes", S::Yes}, {"true", S::No}, {"", S::No}, {std::nullopt, S::No}};
  for (auto& [text, want] : switches) {
    Adds adds;
    // Starts switched on, so the "true", empty and missing rows show that an unrecognised text
    // clears the switch and does not keep it, unlike SetPreference with an unknown name.
    adds.DisableInhouse = S::Yes;
    adds.DisableInhouseAds(text);
    EXPECT_EQ(adds.DisableInhouse, want) << text.value_or("(missing)");
  }
}

TEST_F(AdsTest, MemoryGateComparesTheDeviceWithTheThresholdOfItsClass) {
  using M = Adds::Memory;
  // The rows sit on the edges of the classes. For _1GB, 1500 MB passes and 1499 fails, and for
  // _4GB, 4500 passes and 4499 fails, so a device exactly at the threshold has enough. None passes
  // even with 0 MB.
  const struct {
    M need;
    int deviceMB;
    bool enough;
  } cases[] = {{M::None, 0, true},    {M::_1GB, 1500, true},  {M::_1GB, 1499, false}, {M::_2GB, 2499, false},
               {M::_3GB, 3500, true}, {M::_4GB, 4499, false}, {M::_4GB, 4500, true}};
  for (auto& c : cases) {
    device().memoryMB = c.deviceMB;
    GameObject* o = GameObject::Create("Adds");
    o->SetActive(false);
    Adds* adds = o->AddComponent<Adds>();
    adds->LowMemoryDevice = c.need;
    o->SetActive(true);  // created with its scene values, as a scene load does
    EXPECT_EQ(adds->deviceMem, c.deviceMB);
    EXPECT_EQ(adds->HaveMemory(), c.enough) << c.deviceMB << " MB";
    EXPECT_EQ(ads::LowMemoryDevice(), !c.enough);
    Destroy(o);
    // The frame lets the destroyed object go before the next case adds its own Adds, since a
    // second copy does not replace a living first one.
    engine.RunFrames(1);
  }
}

TEST_F(AdsTest, FreshInstallAnswersNoSwitchSet) {
  GameObject::Create("Adds")->AddComponent<Adds>();
  EXPECT_FALSE(ads::NoAdsPurchased());
  EXPECT_FALSE(ads::CanShowAd());
  EXPECT_FALSE(ads::InhouseDisabled());
  Adds::Instance()->DisableInhouseAds("Yes");
  EXPECT_TRUE(ads::InhouseDisabled());
  // 3 and not 1, so a purchase check that compared the stored number with 1 would fail here.
  ads::adkeys::adspur.Set(3);
  EXPECT_TRUE(ads::NoAdsPurchased());
}

TEST_F(AdsTest, ASecondCopyNeitherReplacesTheFirstNorRunsTheStartUp) {
  Adds* first = GameObject::Create("First")->AddComponent<Adds>();
  GameObject* secondObject = GameObject::Create("Second");
  Adds* second = secondObject->AddComponent<Adds>();
  // Read before any frame has run: the instance is already claimed when the component is added,
  // while the start-up marks checked below need a frame.
  EXPECT_EQ(Adds::Instance(), first);
  engine.RunFrames(1);
  EXPECT_FALSE(secondObject->survivesSceneLoad());  // the start-up (which marks it) ran on the first only
  EXPECT_TRUE(first->gameObject()->survivesSceneLoad());
  Destroy(first->gameObject());
  engine.RunFrames(1);
  EXPECT_EQ(Adds::Instance(), nullptr);  // the survivor is not promoted; a newly created copy is
  Adds* third = GameObject::Create("Third")->AddComponent<Adds>();
  EXPECT_EQ(Adds::Instance(), third);
  (void)second;
}

// The stored switches are set before Adds exists because its first frame consumes them: AdsEnabled
// leads to Show_Ads, and LessAds is turned into Miss_Second_Ad and cleared back to 0.
TEST_F(AdsTest, StartUpArmsAStoredSwitchSilencesTheLogAndAsksForBannerAndAppOpenOnGameTime) {
  ads::adkeys::AdsEnabled.Set(1);
  ads::adkeys::LessAds.Set(1);
  auto* facade = GameObject::Create("Facade")->AddComponent<FakeFacade>();
  GameObject* o = GameObject::Create("Ads");
  o->AddComponent<Adds>();
  engine.RunFrames(1);
  // The log switch is shared by the whole process, so the fixture's TearDown turns it on again for
  // the tests that follow.
  EXPECT_FALSE(Log::Enabled());
  EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
  EXPECT_TRUE(o->survivesSceneLoad());
  EXPECT_EQ(ads::adkeys::Show_Ads.Get(), 1);
  EXPECT_EQ(ads::adkeys::Miss_Second_Ad.Get(), 1);
  EXPECT_EQ(ads::adkeys::LessAds.Get(), 0);
  // Paused, the waits hold however long real time runs.
  Time::SetTimeScale(0.0f);
  engine.RunFrames(900);
  EXPECT_TRUE(facade->calls.empty());
  Time::SetTimeScale(1.0f);
  engine.RunFrames(600);
  ASSERT_EQ(facade->calls.size(), 2u);
  EXPECT_EQ(facade->calls[0].first, "banner");
  // The wait ends on a frame and not at an exact instant, hence the tolerance. Since game time
  // stood still during the 900 paused frames, they add nothing to the 7 and 9 seconds.
  EXPECT_NEAR(facade->calls[0].second, 7.0, 0.02);
  EXPECT_EQ(facade->calls[1].first, "app-open");
  EXPECT_NEAR(facade->calls[1].second, 9.0, 0.02);
}

TEST_F(AdsTest, StartUpOnAFreshInstallArmsNothing) {
  GameObject::Create("Ads")->AddComponent<Adds>();
  engine.RunFrames(1);
  EXPECT_EQ(ads::adkeys::Show_Ads.Get(), 0);
  EXPECT_EQ(ads::adkeys::Miss_Second_Ad.Get(), 0);
  EXPECT_FALSE(ads::AppOpenArmed());
}

// The deployment settings: the shipped file and hostile ones.
class DeploymentFile : public AdsTest {
 protected:
  // The name depends on the process alone, so a later call overwrites the earlier text and files_
  // may hold the same path many times. Removing a path that is already gone is no error for
  // fs::remove.
  std::string Write(const std::string& text) {
    fs::path p = fs::temp_directory_path() / ("ads_deploy_" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed to the loader.
    std::ofstream(p) << text;
    files_.push_back(p);
    return p.string();
  }
  void TearDown() override {
    for (auto& p : files_) fs::remove(p);
    AdsTest::TearDown();
  }
  std::vector<fs::path> files_;
};

// The ids are checked for their form and not their value, so they can be changed in the shipped
// file without touching this test. StoreHost is compared literally.
TEST_F(DeploymentFile, TheShippedFileLoadsAndFillsEveryPublisherSetting) {
  GameObject::Create("Ads")->AddComponent<Adds>();  // reads it when first created
  EXPECT_TRUE(ads::AddIds::IsAdmobAppId(ads::AddIds::AdmobAppId));
  EXPECT_TRUE(ads::AddIds::IsAppLovinUnit(ads::AddIds::AppLovinInterstitialId));
  EXPECT_TRUE(ads::AddIds::IsAppLovinUnit(ads::AddIds::AppLovinRVId));
  EXPECT_TRUE(ads::AddIds::IsAppLovinSdkKey(ads::AddIds::ApplovinSdkKey));
  EXPECT_EQ(ads::AddIds::StoreHost, "play.google.com");
}

TEST_F(DeploymentFile, ABadFileIsRefusedWholeNamingTheMember) {
  // This valid member stands in front of the faulty one in the object cases. A loader that applied
  // settings as it read them would leave AppLovinRVId set, which the check for an empty value
  // below would catch.
  const std::string good = "\"AppLovinRVId\": \"0123456789abcdef\"";
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"{" + good + ", \"ApplovinSdkKey\": \"short\"}", "/ApplovinSdkKey: not of the form"},
      {"{" + good + ", \"AdmobAppId\": \"ca-app-pub-123~456\"}", "/AdmobAppId: not of the form"},
      {"{" + good + ", \"AppLovinInterstitialId\": \"0123456789ABCDEF\"}", "/AppLovinInterstitialId: not of"},
      {"{" + good + ", \"JsonLink\": \"http://example.com/ads.json\"}", "/JsonLink: not of the form"},
      {"{" + good + ", \"IpEchoLink\": \"ftp://127.0.0.1/ip\"}", "/IpEchoLink: not of the form"},
      {"{" + good + ", \"GeoLink\": \"https://geo.example.com/json\"}", "/GeoLink: not of the form"},
      {"{" + good + ", \"StoreHost\": \"evil.com/..\"}", "/StoreHost: not of the form"},
      {"{" + good + ", \"StoreHost\": 5}", "/StoreHost: not a text"},
      {"{" + good + ", \"SdkKey\": \"x\"}", "/SdkKey: unknown setting"},
      {"[" + good + "]", "not a JSON object"},
      {"{" + good, "not a JSON object"},
  };
  for (auto& c : cases) {
    const std::string path = Write(c.text);
    std::string error;
    EXPECT_FALSE(ads::AddIds::LoadDeployment(path, &error)) << c.text;
    // rfind with position 0 can match only at the start, so the message must begin with the file's
    // path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_EQ(ads::AddIds::AppLovinRVId, "") << "half applied: " << c.text;
  }
  std::string error;
  EXPECT_FALSE(ads::AddIds::LoadDeployment("/nonexistent/ads.json", &error));
  EXPECT_NE(error.find("/nonexistent/ads.json: cannot be read"), std::string::npos);
  // The same member on its own is accepted, which shows that the refusals above came from what was
  // added around it.
  EXPECT_TRUE(ads::AddIds::LoadDeployment(Write("{" + good + "}"), &error)) << error;
  EXPECT_EQ(ads::AddIds::AppLovinRVId, "0123456789abcdef");
}

}  // namespace
