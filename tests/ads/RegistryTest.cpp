/*
 * Exercises the registry of in-house placements together with the watch that hides their windows.
 * A test raises CheckBanner or CheckNative, runs frames, and looks at both the window and the
 * flag, since the watch clears a flag once it has hidden the window or its time has run out. SetUp
 * switches both windows on beforehand, so the watch has something to hide.
 */
#include <gtest/gtest.h>

#include "ads/core/Adds.h"
#include "ads/core/IH_AdsManager.h"
#include "ads/core/NativeAdsManager.h"
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/GameObject.h"
#include "tests/ads/AdsFixture.h"

using namespace engine;
using ads::Adds;
using ads::CrossPromoController;
using ads::IH_AdsManager;
using ads::NativeAdsManager;

namespace {

// The ad layer's object with the two registries and two placements whose windows are on screen.
class Registry : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    GameObject* layer = GameObject::Create("AdLayer");
    adds = layer->AddComponent<Adds>();
    registry = layer->AddComponent<IH_AdsManager>();
    watch = layer->AddComponent<NativeAdsManager>();
    registry->SmartBanner = Placement("SmartBanner");
    registry->Native = Placement("Native");
    // This frame comes before the windows are switched on, so what the placements do as they start
    // cannot undo that.
    engine.RunFrames(1);
    registry->SmartBanner->PromoWindow->SetActive(true);  // as a show would
    registry->Native->PromoWindow->SetActive(true);
  }
  CrossPromoController* Placement(const std::string& name) {
    GameObject* o = GameObject::Create(name);
    auto* c = o->AddComponent<CrossPromoController>();
    // The window is an object of its own below the placement, so hiding it leaves the controller's
    // object active.
    c->PromoWindow = GameObject::Create(name + "Window");
    c->PromoWindow->transform()->SetParent(o->transform());
    c->DescriptorUrl = "";  // nothing to fetch: fails at once without a client
    return c;
  }
  bool BannerShown() { return registry->SmartBanner->PromoWindow->activeSelf(); }
  bool NativeShown() { return registry->Native->PromoWindow->activeSelf(); }

  Adds* adds = nullptr;
  IH_AdsManager* registry = nullptr;
  NativeAdsManager* watch = nullptr;
};

TEST_F(Registry, TheWatchHidesTheSmartBannerOnlyWithoutABannerTypeAndTheNativeWindowAlways) {
  adds->Banner = Adds::BannerType::TopBanner;
  watch->CheckBanner = true;
  engine.RunFrames(10);
  EXPECT_TRUE(BannerShown());
  EXPECT_TRUE(watch->CheckBanner);  // still watching

  // With a banner type set, ten frames changed nothing; without one, a single frame hides the
  // window and clears the flag.
  adds->Banner = Adds::BannerType::None;
  engine.RunFrames(1);
  EXPECT_FALSE(BannerShown());
  EXPECT_FALSE(watch->CheckBanner);
  EXPECT_TRUE(NativeShown());  // not asked to watch it

  watch->CheckNative = true;
  engine.RunFrames(1);
  EXPECT_FALSE(NativeShown());
  EXPECT_FALSE(watch->CheckNative);
  // Cleared flags do not hide what shows afterwards.
  registry->Native->PromoWindow->SetActive(true);
  engine.RunFrames(1);
  EXPECT_TRUE(NativeShown());
  EXPECT_TRUE(watch->CanShowBanner);
}

TEST_F(Registry, TheWatchEndsFiveSecondsOfRealTimeAfterTheLastResetEvenWhilePaused) {
  // If this window were showing, the watch would hide it and clear CheckNative in the first frame,
  // long before the timer could.
  registry->Native->PromoWindow->SetActive(false);
  // Game time stands still from here, so the watch can end only by counting real time.
  Time::SetTimeScale(0.0f);
  auto seconds = [&](double s) {
    // Adding 0.5 rounds to the nearest frame count, so 1.5 s gives 15 frames even if the product
    // falls slightly below 15.
    for (int i = 0; i < int(s * 10 + 0.5); ++i) engine.Frame(0.1);
  };
  watch->CheckBanner = watch->CheckNative = true;
  adds->Banner = Adds::BannerType::TopBanner;  // nothing gets hidden, so only the timer clears them
  watch->Reset();
  seconds(3.0);
  watch->Reset();
  seconds(4.0);  // 7 s after the first, 4 s after the second
  EXPECT_TRUE(watch->CheckBanner);
  EXPECT_TRUE(watch->CheckNative);
  // Now 5.5 s after the second Reset, which is past the limit.
  seconds(1.5);
  EXPECT_FALSE(watch->CheckBanner);
  EXPECT_FALSE(watch->CheckNative);
  EXPECT_FALSE(watch->co);
}

TEST_F(Registry, ASecondRegistryDoesNotReplaceTheFirstAndTheWatchSurvivesMissingPlacements) {
  GameObject* other = GameObject::Create("Other");
  other->AddComponent<IH_AdsManager>();
  other->AddComponent<NativeAdsManager>();
  EXPECT_EQ(IH_AdsManager::Instance(), registry);
  EXPECT_EQ(NativeAdsManager::Instance(), watch);

  // Covers two ways for a placement to be missing: one was unset, the other pointed to an object
  // that is then destroyed.
  registry->SmartBanner = nullptr;
  Destroy(registry->Native->gameObject());
  engine.RunFrames(1);
  adds->Banner = Adds::BannerType::None;
  watch->CheckBanner = watch->CheckNative = true;
  engine.RunFrames(2);
  // No window could be hidden, so the flags stay up and the watch goes on.
  EXPECT_TRUE(watch->CheckBanner);
  EXPECT_TRUE(watch->CheckNative);

  Destroy(registry->gameObject());
  engine.RunFrames(1);
  // The second registry on "Other" still exists but does not move up; only one created afterwards
  // takes the free place.
  EXPECT_EQ(IH_AdsManager::Instance(), nullptr);
  IH_AdsManager* next = GameObject::Create("Next")->AddComponent<IH_AdsManager>();
  EXPECT_EQ(IH_AdsManager::Instance(), next);
}

}  // namespace
