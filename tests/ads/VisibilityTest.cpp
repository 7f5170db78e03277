/*
 * Switches GameObjects carrying ad visibility controllers on and off, then compares what the
 * simulated SDKs have on screen, and the flags and windows left behind, with what is expected.
 * Each test calls Build first, creates its controllers' objects inactive and activates them at a
 * chosen moment. Seconds and RunFrames then move the simulation on; a check with neither before it
 * demands an immediate effect. The ad-removal key and the promotion counter live in adkeys,
 * outside the controllers, and the time scale is global.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/core/AdKeys.h"
#include "ads/core/VisibilityControllers.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ads/AdLayerFixture.h"

using namespace engine;
using ads::Adds;

namespace {

class Visibility : public AdLayer {
 protected:
  // What the simulated SDKs show, as "<network> <format>" in order.
  std::vector<std::string> OnScreen() const {
    // Entries keep the order of visibleAds, and tests compare the whole list, so a match also
    // proves that nothing else is up.
    std::vector<std::string> shown;
    for (const auto& ad : platform->visibleAds()) shown.push_back(ad.network + " " + ad.format);
    return shown;
  }
  // A screen carrying controller T, inactive until the test switches it on.
  template <typename T>
  GameObject* Screen() {
    GameObject* o = GameObject::Create(typeid(T).name());
    // Switched off before T is added, so the controller's reaction to becoming active waits for
    // the test's SetActive(true).
    o->SetActive(false);
    o->AddComponent<T>();
    return o;
  }
  // Gives an in-house placement a window, as the template's placements have.
  GameObject* WindowOf(ads::CrossPromoController* placement) {
    GameObject* w = GameObject::Create("Window");
    w->transform()->SetParent(placement->transform());
    w->SetActive(false);
    placement->PromoWindow = w;
    return w;
  }
  using Shown = std::vector<std::string>;
};

TEST_F(Visibility, AHideBannerScreenKeepsTheBannerDownUntilItCloses) {
  Build();
  facade->ShowBanner();
  Seconds(1);
  // Asserted, since with no banner up the emptiness checks below would pass without proving
  // anything.
  ASSERT_EQ(OnScreen(), Shown{"AdMob banner"});
  GameObject* screen = Screen<ads::HideBanner>();
  screen->SetActive(true);
  EXPECT_TRUE(OnScreen().empty());
  EXPECT_FALSE(permission->CanShowBanner);
  facade->ShowBanner();  // a request while the screen is up does nothing
  Seconds(1);
  EXPECT_TRUE(OnScreen().empty());
  // No new ShowBanner call follows: permission returns at once, and closing alone must bring the
  // banner back within the second.
  screen->SetActive(false);
  EXPECT_TRUE(permission->CanShowBanner);
  Seconds(1);
  EXPECT_EQ(OnScreen(), Shown{"AdMob banner"});
}

TEST_F(Visibility, ANativePanelReplacesTheBannerAndClosingItBringsTheBannerBack) {
  Build();
  facade->ShowBanner();
  Seconds(1);
  GameObject* panel = Screen<ads::NativeAdsController>();
  panel->SetActive(true);
  Seconds(1);
  EXPECT_EQ(OnScreen(), Shown{"AdMob mrec"});
  EXPECT_FALSE(permission->CheckNative);
  panel->SetActive(false);
  Seconds(1);
  EXPECT_EQ(OnScreen(), Shown{"AdMob banner"});
}

TEST_F(Visibility, ALateInHouseWindowIsHiddenForFiveSecondsOfRealTimeAfterTheNativePanelCloses) {
  Build({}, Adds::BannerType::None);
  GameObject* native = WindowOf(registry->Native.get());
  GameObject* smart = WindowOf(registry->SmartBanner.get());
  GameObject* panel = Screen<ads::NativeAdsController>();
  // Opened and closed with no time between, so the five-second watch starts here. The windows
  // appear at 4.5 s and are checked at 4.6 s, inside it; the next half second leads to 5.1 s,
  // outside it.
  panel->SetActive(true);
  panel->SetActive(false);
  Time::SetTimeScale(0);  // the watch counts real time
  Seconds(4.5);
  native->SetActive(true);  // a fallback routine that was already under way
  smart->SetActive(true);
  Seconds(0.1);
  EXPECT_FALSE(native->activeSelf());
  EXPECT_FALSE(smart->activeSelf());
  Seconds(0.5);  // past the watch: a window shown now stays
  native->SetActive(true);
  Seconds(0.1);
  EXPECT_TRUE(native->activeSelf());
}

TEST_F(Visibility, ACutSceneShowsAnAdaptiveBannerOnlyWhenTheGameHasNoBannerType) {
  for (Adds::BannerType type : {Adds::BannerType::None, Adds::BannerType::TopBanner}) {
    Build({}, type);
    GameObject* cutScene = Screen<ads::TimelineAdsController>();
    cutScene->SetActive(true);
    Seconds(1);
    // With type None the cut scene puts up one ad; with TopBanner it adds none, and none is up
    // because the test never calls ShowBanner.
    EXPECT_EQ(OnScreen().size(), type == Adds::BannerType::None ? 1u : 0u);
    cutScene->SetActive(false);
    EXPECT_TRUE(OnScreen().empty());
    // The fixture is renewed by hand because Build runs once per banner type. Ending on SetUp
    // leaves a live fixture for the TearDown that gtest itself calls after the test.
    TearDown();
    SetUp();
  }
}

TEST_F(Visibility, WithAdsRemovedTheNativeAndCutSceneControllersDoNothing) {
  Build({}, Adds::BannerType::None);
  ads::adkeys::adspur.Set(1);
  GameObject* panel = Screen<ads::NativeAdsController>();
  GameObject* cutScene = Screen<ads::TimelineAdsController>();
  Seconds(1);  // the adapter's own start-up loads
  admobSdk().ClearCalls();
  // Closing is tried as well as opening, because closing a native panel otherwise brings a banner
  // back.
  for (GameObject* o : {panel, cutScene}) {
    o->SetActive(true);
    Seconds(1);
    o->SetActive(false);
  }
  for (const std::string& call : admobSdk().calls())
    EXPECT_TRUE(call.find("banner") == std::string::npos && call.find("mrec") == std::string::npos) << call;
  EXPECT_FALSE(permission->CheckNative);
}

TEST_F(Visibility, APauseOnShowWindowSlowsGameTimeButNotRealTimeAndRestoresTheScaleExactly) {
  Build();
  Time::SetTimeScale(0.7f);
  GameObject* window = Screen<ads::PauseOnShow>();
  window->SetActive(true);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  // Had this call saved the current scale, closing the window would restore 0.0001 instead of 0.7.
  window->GetComponent<ads::PauseOnShow>()->PauseApp(true);  // a second pause keeps the first scale
  const double gameBefore = Time::time();
  const double realBefore = Time::realtimeSinceStartup();
  bool realWaitDone = false;
  // Its coroutine writes through a pointer to a local of the test, so it has to finish before the
  // test returns; the 1.1 s run below covers its 1 s wait.
  struct Waiter : Component {
    bool* done = nullptr;
    Routine Wait() {
      auto second = WaitForSecondsRealtime(1.0f);
      co_await second;
      *done = true;
    }
  };
  auto* waiter = window->AddComponent<Waiter>();
  waiter->done = &realWaitDone;
  waiter->StartCoroutine(waiter->Wait());
  Seconds(1.1);
  EXPECT_TRUE(realWaitDone);
  EXPECT_GT(Time::time(), gameBefore);  // it crawls, it does not stop
  // At scale 0.0001, 1.1 real seconds come to about 0.00011 game seconds, well under this limit.
  EXPECT_LT(Time::time() - gameBefore, 0.001);
  EXPECT_GT(Time::realtimeSinceStartup() - realBefore, 1.0);
  EXPECT_TRUE(AudioListener::pause());
  window->SetActive(false);
  // Compared exactly, not with EXPECT_FLOAT_EQ: the saved value itself must come back, with no
  // rounding from a calculation.
  EXPECT_EQ(Time::timeScale(), 0.7f);
  EXPECT_FALSE(AudioListener::pause());
}

TEST_F(Visibility, ThePromotionPanelShowsOnEverySecondStart) {
  Build();
  // Each pass uses a new object, so only the ADSs key carries over. It reads 1, 0, 1, 0 after the
  // four starts, and the panel shows on the passes that leave 0.
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    GameObject* o = GameObject::Create("ADSB");
    o->SetActive(false);
    auto* adsb = o->AddComponent<ads::ADSB>();
    GameObject* panel = GameObject::Create("Panel");
    panel->SetActive(false);
    panel->transform()->SetParent(o->transform());
    // ADSB is given no pointer to the panel, so the panel has to be in place as a child before the
    // switch-on.
    o->SetActive(true);
    engine.RunFrames(1);
    EXPECT_EQ(panel->activeSelf(), start % 2 == 0);
    EXPECT_EQ(ads::adkeys::ADSs.Get(), start % 2);
    adsb->CloseAds();
    EXPECT_FALSE(panel->activeSelf());
    Destroy(o);
    engine.RunFrames(1);
  }
}

TEST_F(Visibility, ALevelListItemRejoinsItsListOnlyOnceItsControllerShowsAGame) {
  Build();
  GameObject* list = GameObject::Create("List");
  auto* scroll = list->AddComponent<ScrollRect>();
  GameObject* content = GameObject::Create("Content");
  content->transform()->SetParent(list->transform());
  scroll->content = content->AddComponent<RectTransform>();
  for (const char* name : {"Level 1", "Ad", "Level 2"}) {
    GameObject* item = GameObject::Create(name);
    item->SetActive(false);
    item->transform()->SetParent(content->transform());
    if (std::string(name) == "Ad") {
      auto* promo = item->AddComponent<ads::CrossPromoController>();
      // The window is already on when the handler arrives, so the check below that it is off
      // proves the handler closed it.
      WindowOf(promo)->SetActive(true);
      item->AddComponent<ads::LevelsAdsHandler>();
      item->transform()->SetLocalScale({2, 2, 2});
    }
    item->SetActive(true);
  }
  GameObject* ad = engine.Find("Ad");
  auto* promo = ad->GetComponent<ads::CrossPromoController>();
  EXPECT_EQ(content->transform()->childCount(), 2);
  EXPECT_FALSE(promo->PromoWindow->activeSelf());
  // Frames alone must not bring the item back; only the window being shown does.
  engine.RunFrames(5);
  EXPECT_EQ(content->transform()->childCount(), 2);
  promo->PromoWindow->SetActive(true);
  engine.RunFrames(2);
  ASSERT_EQ(content->transform()->childCount(), 3);
  // Index 1 is its old place between the two levels; an item merely appended would be at index 2.
  // The scale of 2 set earlier must also be back to one.
  EXPECT_EQ(content->transform()->GetChild(1)->gameObject(), ad);
  EXPECT_EQ(ad->transform()->localScale(), Vector3::one());
}

TEST_F(Visibility, WithAdsRemovedALevelListItemGoesForGood) {
  Build();
  ads::adkeys::adspur.Set(1);
  GameObject* item = GameObject::Create("Ad");
  item->SetActive(false);
  item->AddComponent<ads::CrossPromoController>();
  item->AddComponent<ads::LevelsAdsHandler>();
  item->SetActive(true);
  engine.RunFrames(1);
  EXPECT_EQ(engine.Find("Ad"), nullptr);
}

}  // namespace
