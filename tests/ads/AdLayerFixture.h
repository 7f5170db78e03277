#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/core/AdKeys.h"
#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/DecisionTrace.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "engine/platform/AdMobSdk.h"
#include "engine/platform/AppLovinSdk.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SimulatedPlatform.h"
#include "tests/ads/AdsFixture.h"

// The ad layer on one object over the simulated SDKs, as the start-up scene holds it: settings, façade,
// both adapters, the registries and five empty in-house placements. Units have names of their own so
// the SDKs' call lists say which format was asked.
class AdLayer : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    engine::MainThreadQueue::Reset();
  }
  void TearDown() override {
    // The layer survives scene loads, so it goes by hand.
    if (root) engine::Destroy(root);
    root = nullptr;
    engine.DestroySceneObjects();
    engine.ProcessDestroyQueue();
    if (platform) engine.RemoveSystem(platform.get());
    platform.reset();
    engine::MainThreadQueue::Reset();
    ads::AdmobAdsManager::Now = [] { return ads::AdmobAdsManager::Clock::now(); };
    AdsTest::TearDown();
  }

  // Builds the layer; `script` lines are "key=value" settings of the simulated platform.
  void Build(const std::vector<std::string>& script = {},
             ads::Adds::BannerType banner = ads::Adds::BannerType::TopBanner,
             ads::Adds::Memory memoryNeeded = ads::Adds::Memory::None) {
    engine::SimulationScript s;
    std::string error;
    for (const std::string& line : script) ASSERT_TRUE(s.Set(line, "test", &error)) << error;
    platform = std::make_unique<engine::SimulatedPlatform>(s, 7);
    engine.AddSystem(platform.get());
    root = engine::GameObject::Create("AdLayer");
    root->SetActive(false);  // built like a scene: everything wakes together
    settings = root->AddComponent<ads::Adds>();
    settings->Banner = banner;
    settings->LowMemoryDevice = memoryNeeded;
    facade = root->AddComponent<ads::AddsCalling>();
    admob = root->AddComponent<ads::AdmobAdsManager>();
    applovin = root->AddComponent<ads::AppLovinAdsManager>();
    registry = root->AddComponent<ads::IH_AdsManager>();
    permission = root->AddComponent<ads::NativeAdsManager>();
    registry->Big = Placement("Big", ads::InHouse::Big);
    registry->Native = Placement("Native", ads::InHouse::Native);
    registry->TopBanner = Placement("TopBanner", ads::InHouse::TopBanner);
    registry->SmartBanner = Placement("SmartBanner", ads::InHouse::SmartBanner);
    registry->InHouseAd = Placement("InHouseAd", ads::InHouse::InhouseAd);
    root->SetActive(true);
    using ads::AddIds;
    AddIds::AdmobInterstitialId = "admob-int";
    AddIds::AdmobInterstitialIdStatic = "admob-int-static";
    AddIds::AdmobRVId = "admob-rv";
    AddIds::AdmobRVInt = "admob-rvint";
    AddIds::AdmobAOId = "admob-ao";
    AddIds::AdmobAOIdStatic = "admob-ao-static";
    AddIds::AdmobBannerId = "admob-banner";
    AddIds::AdmobNativeBannerId = "admob-native";
    AddIds::AppLovinInterstitialId = "0123456789abcdef";
    AddIds::AppLovinRVId = "fedcba9876543210";
  }

  ads::CrossPromoController* Placement(const char* name, ads::InHouse kind) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetParent(root->transform());
    auto* c = o->AddComponent<ads::CrossPromoController>();
    c->inHouse = kind;
    // No descriptor address: the download fails at once and the placement stays empty, so asking it
    // to show leaves an "in-house" trace line and nothing on the screen.
    return c;
  }

  // Both arming keys set, as on any start after the first.
  static void Arm() {
    ads::adkeys::Show_Ads.Set(1);
    ads::adkeys::Miss_Second_Ad.Set(1);
  }

  void Seconds(double s) { engine.RunFrames(static_cast<int>(s * 60 + 0.5)); }

  engine::AdMobSdk& admobSdk() { return platform->admob(); }
  engine::AppLovinSdk& applovinSdk() { return platform->applovin(); }

  static int Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  // The in-house placements the ad layer asked to show, by kind, in order.
  static std::vector<std::string> InHouseAsked(const ads::TraceCapture& trace) {
    std::vector<std::string> kinds;
    for (const ads::TraceLine& l : trace.For(ads::trace::ad::InHouse)) kinds.push_back(l.Fact("kind"));
    return kinds;
  }

  std::unique_ptr<engine::SimulatedPlatform> platform;
  engine::GameObject* root = nullptr;
  ads::Adds* settings = nullptr;
  ads::AddsCalling* facade = nullptr;
  ads::AdmobAdsManager* admob = nullptr;
  ads::AppLovinAdsManager* applovin = nullptr;
  ads::IH_AdsManager* registry = nullptr;
  ads::NativeAdsManager* permission = nullptr;
};
