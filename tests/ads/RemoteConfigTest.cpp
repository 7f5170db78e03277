/*
 * Serves configuration files from a loopback server and checks what AdsProvider changes in AddIds
 * and in the scene's Adds settings. Fetch points the provider at a path, starts it and runs frames
 * until it has finished; the tests then compare the resulting values. An accepted file applies its
 * elements in order. A refused file or a failed download leaves the values alone, except that the
 * provider preference falls back to the compiled-in one. The miss-count parser is also tested by
 * itself, without engine or network.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ads/core/AdsProvider.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "tests/ads/AdLayerFixture.h"
#include "tests/net/LoopbackServer.h"

using namespace engine;
using ads::AddIds;
using ads::Adds;
using ads::AdsProvider;

namespace {

class RemoteConfig : public AdLayer {
 protected:
  void SetUp() override {
    AdLayer::SetUp();
    engine.AddSystem(&http);
    Build();
    settings->PrefKey = Adds::AdPrefKey::Admob;  // the scene's value, which differs from AddIds::PrefKey
  }
  void TearDown() override {
    // The engine holds a pointer to the http member, which is destroyed after this method has run.
    engine.RemoveSystem(&http);
    AdLayer::TearDown();
  }

  // Starts a provider on the served file and runs frames at real pace until it is done.
  AdsProvider* Fetch(const std::string& path = "/ads.json",
                     HttpLimits limits = {5000, 15000, 256 * 1024, 5}) {
    AddIds::JsonLink = server.Url(path);
    GameObject* o = GameObject::Create("AdsProvider");
    // The object stays inactive until the limits are set, because an active one could start the
    // download with the default limits.
    o->SetActive(false);
    AdsProvider* p = o->AddComponent<AdsProvider>();
    p->limits = limits;
    o->SetActive(true);
    // The 20 s of real time are longer than each single limit used here, so a limit under test
    // ends the download before this loop gives up.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!p->finished() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine.Frame(1.0 / 60);
    }
    EXPECT_TRUE(p->finished());
    return p;
  }
  // Serves each body under the same path, so a new one takes the place of the last.
  AdsProvider* FetchBody(const std::string& body) {
    server.Serve("/ads.json", body, "application/json");
    return Fetch();
  }

  LoopbackServer server;
  HttpClient http;  // goes first, closing its connections, so the server stops without waiting on them
};

// The state the file can change, so a row says what it expects of each.
struct Applied {
  std::string banner;
  int missCount;
  Adds::AdsPercentage percentage;
  Adds::AdPrefKey pref;
  Adds::InhouseStatus inhouse;
};

struct Row {
  const char* name;
  const char* body;
  Applied expected;
  bool refused;  // logged as a bad file, nothing applied
};

// Each applied element sets the percentage and the miss count anew, and absent ones become P100
// and 0, while an absent unit or provider keeps its value. In the row with two elements the first
// gives unit "a", P50 and 3; the second names only a provider, so the end is "a", P100, 0 and Max.
// That is why rows about other keys pass a miss count of "1": it keeps the starting value in
// place.
TEST_F(RemoteConfig, EachFileAppliesExactlyItsRulesOrNothingAtAll) {
  using P = Adds::AdsPercentage;
  using K = Adds::AdPrefKey;
  using I = Adds::InhouseStatus;
  // Before any file: compiled-in banner unit, miss count 1, the scene's P100/Admob/No.
  const Row rows[] = {
      {"empty banner value empties the unit",
       R"({"Android":[{"AdmobBannerId":""}]})",
       {"", 0, P::P100, K::Admob, I::No},
       false},
      {"absent banner key keeps the unit",
       R"({"Android":[{"ad_miss_count":"2"}]})",
       {"admob-banner", 2, P::P100, K::Admob, I::No},
       false},
      {"null reads as absent",
       R"({"Android":[{"AdmobBannerId":null,"ad_miss_count":null}]})",
       {"admob-banner", 0, P::P100, K::Admob, I::No},
       false},
      {"a word as miss count is 0",
       R"({"Android":[{"ad_miss_count":"two"}]})",
       {"admob-banner", 0, P::P100, K::Admob, I::No},
       false},
      {"an empty miss count is 0",
       R"({"Android":[{"ad_miss_count":""}]})",
       {"admob-banner", 0, P::P100, K::Admob, I::No},
       false},
      {"a miss count with a fraction is 0",
       R"({"Android":[{"ad_miss_count":"2.5"}]})",
       {"admob-banner", 0, P::P100, K::Admob, I::No},
       false},
      {"a miss count past int is 0",
       R"({"Android":[{"ad_miss_count":"99999999999"}]})",
       {"admob-banner", 0, P::P100, K::Admob, I::No},
       false},
      {"50 halves",
       R"({"Android":[{"Ads_Percentage":"50","ad_miss_count":"1"}]})",
       {"admob-banner", 1, P::P50, K::Admob, I::No},
       false},
      {"50.0 does not",
       R"({"Android":[{"Ads_Percentage":"50.0","ad_miss_count":"1"}]})",
       {"admob-banner", 1, P::P100, K::Admob, I::No},
       false},
      {"provider in any case, in-house off",
       R"({"Android":[{"ad_provider":"MAX","Disable_Inhouse_Ads":"YES","ad_miss_count":"1"}]})",
       {"admob-banner", 1, P::P100, K::Max, I::Yes},
       false},
      {"Disable_Ads changes nothing",
       R"({"Android":[{"Disable_Ads":"yes","ad_miss_count":"1"}]})",
       {"admob-banner", 1, P::P100, K::Admob, I::No},
       false},
      {"unknown provider keeps the preference",
       R"({"Android":[{"ad_provider":"unity","ad_miss_count":"1"}]})",
       {"admob-banner", 1, P::P100, K::Admob, I::No},
       false},
      {"the last element decides the switches",
       R"({"Android":[{"AdmobBannerId":"a","Ads_Percentage":"50","ad_miss_count":"3"},{"ad_provider":"max"}]})",
       {"a", 0, P::P100, K::Max, I::No},
       false},
      {"an empty section changes nothing",
       R"({"Android":[]})",
       {"admob-banner", 1, P::P100, K::Admob, I::No},
       false},
      {"the iOS section is not read",
       R"({"iOS":[{"AdmobBannerId":""}],"Android":[]})",
       {"admob-banner", 1, P::P100, K::Admob, I::No},
       false},
      // Refused files fall back as a failed download does: the preference becomes AddIds::PrefKey (Max).
      {"bad JSON", R"({"Android":[{"AdmobBannerId":""})", {"admob-banner", 1, P::P100, K::Max, I::No}, true},
      {"no section", R"({"Other":[]})", {"admob-banner", 1, P::P100, K::Max, I::No}, true},
      {"section not an array",
       R"({"Android":{"AdmobBannerId":""}})",
       {"admob-banner", 1, P::P100, K::Max, I::No},
       true},
      {"an element not an object",
       R"({"Android":[{"AdmobBannerId":""},3]})",
       {"admob-banner", 1, P::P100, K::Max, I::No},
       true},
      {"a number where a text belongs",
       R"({"Android":[{"AdmobBannerId":"","ad_miss_count":2}]})",
       {"admob-banner", 1, P::P100, K::Max, I::No},
       true},
      {"not an object at all", R"(["Android"])", {"admob-banner", 1, P::P100, K::Max, I::No}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // These values are shared by the whole process, so each row starts by restoring them;
    // otherwise a change made by one row would look like the result of the next.
    AddIds::AdmobBannerId = "admob-banner";
    AddIds::AdsMissCount = 1;
    settings->Ads = Adds::AdsPercentage::P100;
    settings->PrefKey = Adds::AdPrefKey::Admob;
    settings->DisableInhouse = Adds::InhouseStatus::No;
    LogCapture log;
    FetchBody(row.body);
    // Some refused files hold a first element that would empty the unit. The unit must survive,
    // which shows that the whole file is checked before any of it is applied.
    EXPECT_EQ(AddIds::AdmobBannerId, row.expected.banner);
    EXPECT_EQ(AddIds::AdsMissCount, row.expected.missCount);
    EXPECT_EQ(settings->Ads, row.expected.percentage);
    EXPECT_EQ(settings->PrefKey, row.expected.pref);
    EXPECT_EQ(settings->DisableInhouse, row.expected.inhouse);
    // Works in both directions: a refused file has to log this error and an accepted one must not.
    EXPECT_EQ(log.Contains("Error reading JSON file: " + server.Url("/ads.json")), row.refused);
  }
}

TEST_F(RemoteConfig, AnAppliedElementReloadsAppLovinWithTheNewUnits) {
  FetchBody(R"({"Android":[{"AppLovinInterstitialId":"1111111111111111"}]})");
  EXPECT_EQ(AddIds::AppLovinInterstitialId, "1111111111111111");
  // Storing the unit is not enough; the load cycle has to be running by the time the provider has
  // finished.
  EXPECT_TRUE(applovin->loadingRunning());
}

TEST_F(RemoteConfig, AFailedDownloadKeepsTheCompiledInValuesAndFallsBackToThePreferenceSetting) {
  LoopbackServer::Route huge;
  // Ten megabytes against a limit of 256 KB, so the size limit has to end this download.
  huge.streamBytes = 10 * 1024 * 1024;
  server.Set("/huge", huge);
  LoopbackServer::Route stall;
  // The 3000 ms stall is far longer than the 500 ms that this case allows, so the time limit ends
  // it.
  stall.stallMs = 3000;
  // If this body were applied after all, the banner unit would become empty and the check below
  // would fail.
  stall.body = R"({"Android":[{"AdmobBannerId":""}]})";
  server.Set("/stall", stall);
  // Redirects to itself, so only the limit of five redirects ends it.
  server.Redirect("/loop", server.Url("/loop"));
  struct Case {
    const char* path;
    HttpLimits limits;
  } cases[] = {{"/huge", {5000, 15000, 256 * 1024, 5}},
               {"/stall", {1000, 500, 256 * 1024, 5}},
               {"/loop", {5000, 15000, 256 * 1024, 5}},
               {"/missing", {5000, 15000, 256 * 1024, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Set back each time, so the Max expected below comes from this row's fallback and is not left
    // over from the previous one.
    settings->PrefKey = Adds::AdPrefKey::Admob;
    LogCapture log;
    Fetch(c.path, c.limits);
    EXPECT_EQ(AddIds::AdmobBannerId, "admob-banner");
    EXPECT_EQ(AddIds::AdsMissCount, 1);
    EXPECT_EQ(settings->PrefKey, Adds::AdPrefKey::Max);
    EXPECT_TRUE(log.Contains("Error downloading JSON file: "));
  }
}

TEST_F(RemoteConfig, WithoutAnAddressNothingIsAskedAndThePreferenceFallsBack) {
  AddIds::JsonLink.clear();
  GameObject::Create("AdsProvider")->AddComponent<AdsProvider>();
  // Two frames are enough here, since there is no answer to wait for.
  engine.RunFrames(2);
  EXPECT_EQ(settings->PrefKey, Adds::AdPrefKey::Max);
  EXPECT_EQ(server.hits("/ads.json"), 0);
}

// A sign is allowed but needs digits after it, and a blank on either side spoils the text.
// 2147483648 is one more than the largest 32-bit int, so it gives no value instead of wrapping
// round. Absent and unreadable texts both give no value, which becomes 0 when a file is applied.
TEST(RemoteConfigParse, MissCountIsAWholeDecimalIntegerOrNone) {
  const std::pair<std::optional<std::string>, std::optional<int>> rows[] = {{"0", 0},
                                                                            {"2", 2},
                                                                            {"-3", -3},
                                                                            {"+4", 4},
                                                                            {std::nullopt, std::nullopt},
                                                                            {"", std::nullopt},
                                                                            {"two", std::nullopt},
                                                                            {" 2", std::nullopt},
                                                                            {"2 ", std::nullopt},
                                                                            {"-", std::nullopt},
                                                                            {"2147483648", std::nullopt},
                                                                            {"0x10", std::nullopt}};
  for (auto& [text, expected] : rows)
    EXPECT_EQ(AdsProvider::MissCount(text), expected) << text.value_or("<none>");
}

}  // namespace
