// What one ad opportunity costs the frame that asks: the façade's decision alone (the no-ads, arming,
// frequency and region rules with their store reads and the trace line), and a full waterfall that finds
// nothing ready (six readiness checks, both loading routines restarted, the in-house stand-in asked,
// the banners hidden, the permission given back). Both must cost microseconds, not a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ads/core/AdKeys.h"
#include "ads/core/Adds.h"
#include "ads/core/AddsCalling.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "ads/networks/AdmobAdsManager.h"
#include "ads/networks/AppLovinAdsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Store.h"
#include "engine/platform/SimulatedPlatform.h"

using namespace engine;

namespace {

// Nothing ever fills, so every waterfall runs to its end however long the benchmark runs.
SimulationScript NoFill() {
  SimulationScript s;
  std::string error;
  s.Set("admob.fill=0", "bench", &error);
  s.Set("applovin.fill=0", "bench", &error);
  return s;
}

struct Layer {
  Engine engine;
  std::unique_ptr<SimulatedPlatform> platform = std::make_unique<SimulatedPlatform>(NoFill(), 1);
  ads::AddsCalling* facade = nullptr;

  Layer() {
    Prefs::Install(nullptr);
    engine.AddSystem(platform.get());
    GameObject* root = GameObject::Create("AdLayer");
    root->SetActive(false);
    root->AddComponent<ads::Adds>();
    facade = root->AddComponent<ads::AddsCalling>();
    root->AddComponent<ads::AdmobAdsManager>();
    root->AddComponent<ads::AppLovinAdsManager>();
    auto* registry = root->AddComponent<ads::IH_AdsManager>();
    GameObject* window = GameObject::Create("InHouseAd");
    window->transform()->SetParent(root->transform());
    registry->InHouseAd = window->AddComponent<ads::CrossPromoController>();
    root->SetActive(true);
    engine.Frame(1.0 / 60);
    ads::adkeys::Show_Ads.Set(1);
    ads::adkeys::Miss_Second_Ad.Set(1);
  }
  ~Layer() { engine.RemoveSystem(platform.get()); }
};

// An interstitial opportunity decided by the rules alone: ads armed, every opportunity shown (P100),
// and a region flag that matches no network rule, so no SDK is asked.
void BM_ShowAdsDecision(benchmark::State& state) {
  Layer layer;
  ads::adkeys::IsRussia.Set(2);
  for (auto _ : state) layer.facade->ShowAds();
}
BENCHMARK(BM_ShowAdsDecision);

// ShowAds through the longest waterfall (AppLovin first, then AdMob) with nothing ready anywhere.
void BM_FullWaterfall(benchmark::State& state) {
  Layer layer;
  int64_t n = 0;
  for (auto _ : state) {
    layer.facade->ShowAds();
    // The engine reclaims the stopped loading routines at its frames; run one now and then, untimed.
    if (++n % 256 == 0) {
      state.PauseTiming();
      layer.engine.Frame(1.0 / 60);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FullWaterfall);

}  // namespace
