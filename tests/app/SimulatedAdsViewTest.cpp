#include "app/SimulatedAdsView.h"

#include "tests/render/GlFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/platform/AdMobSdk.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerInput.h"

using namespace engine;

namespace {

// One frame's touch: the view reads positions with the origin bottom left, as input gives them.
void Touch1(TouchPhase phase, Vector2 topLeft) {
  InputRecord r;
  r.touches.push_back({1, {topLeft.x, static_cast<float>(Screen::height()) - topLeft.y}, {}, phase});
  Input::Apply(r, 1.0f / 60);
}

struct ShownInterstitial {
  ShownInterstitial() : platform(Script(), 1), view(platform) {
    MainThreadQueue::Reset();
    platform.admob().LoadInterstitialAd("unit", {}, [this](auto a, auto) { ad = a; });
    Run(1);
    ad->OnAdFullScreenContentClosed += [this] { ++closed; };
    ad->OnAdClicked += [this] { ++clicked; };
    ad->Show();
    Run(0.1);
  }
  static SimulationScript Script() {
    SimulationScript s;
    std::string error;
    s.Set("admob.closeAfter = 0", "test", &error);  // only the close button closes it
    return s;
  }
  void Run(double seconds) {
    for (double end = t + seconds; t < end - 1e-9;) platform.Poll(t += 1.0 / 60);
  }
  void Tap(Vector2 down, Vector2 up) {
    Touch1(TouchPhase::Began, down);
    view.BeginFrame();
    Touch1(TouchPhase::Ended, up);
    view.BeginFrame();
    Input::Reset();
    Run(0.1);
  }
  SimulatedPlatform platform;
  SimulatedAdsView view;
  std::shared_ptr<admob::FullScreenAd> ad;
  int closed = 0, clicked = 0;
  double t = 0;
};

TEST(SimulatedAdsView, TheCloseButtonClosesAFullScreenAdAndATapElsewhereIsAClick) {
  ShownInterstitial s;
  auto shown = s.platform.visibleAds();
  ASSERT_EQ(shown.size(), 1u);
  Rect close = SimulatedAdsView::CloseButton(shown[0]);
  Vector2 centre{close.x + close.width / 2, close.y + close.height / 2};
  EXPECT_GT(close.x, shown[0].width / 2);  // top right
  EXPECT_LT(close.y, shown[0].height / 2);
  s.Tap(centre, {centre.x - close.width * 3, centre.y});  // slid off the button: nothing
  s.Tap({200, 500}, {205, 505});
  EXPECT_EQ(s.clicked, 1);
  EXPECT_EQ(s.closed, 0);
  ASSERT_EQ(s.platform.visibleAds().size(), 1u);
  s.Tap(centre, centre);
  EXPECT_EQ(s.closed, 1);
  EXPECT_TRUE(s.platform.visibleAds().empty());
}

// While a full-screen ad is up, the user interface below sees no press, and one it held is let go.
TEST(SimulatedAdsView, TheInterfaceBelowGetsNoPointerWhileAFullScreenAdShows) {
  Engine engine;
  EventSystem::Reset();
  PointerInput pointers(engine);
  bool covered = false;
  pointers.captured = [&covered] { return covered; };
  Touch1(TouchPhase::Began, {100, 100});
  pointers.BeginFrame();
  ASSERT_EQ(EventSystem::presses().size(), 1u);
  EXPECT_FALSE(EventSystem::presses()[0].released);
  covered = true;
  Touch1(TouchPhase::Stationary, {100, 100});
  pointers.BeginFrame();
  EXPECT_TRUE(EventSystem::presses()[0].released);  // let go when the ad came up
  Touch1(TouchPhase::Ended, {100, 100});
  pointers.BeginFrame();
  Touch1(TouchPhase::Began, {300, 300});
  pointers.BeginFrame();
  EXPECT_EQ(EventSystem::presses().size(), 1u);  // the press on the ad never reached the interface
  Input::Reset();
  EventSystem::Reset();
}

}  // namespace

namespace engine::test {
namespace {

// The drawn frame: a banner strip where the SDK put it, then a "Test Ad" page over everything with its
// close button at the top right.
class SimulatedAdsDrawing : public GlTest {};

TEST_F(SimulatedAdsDrawing, BannersAndFullScreenAdsAreDrawnWhereTheSdkPutsThem) {
  MakeCamera();
  SimulatedPlatform platform;
  SimulatedAdsView view(platform);
  MainThreadQueue::Reset();
  // 160 dots per inch: one density-independent pixel is one pixel of the 160 x 120 frame.
  auto banner =
      platform.admob().CreateBannerView("b", admob::AdSize::Custom(100, 20), admob::AdPosition::Bottom);
  banner->LoadAd({});
  std::shared_ptr<admob::FullScreenAd> ad;
  platform.admob().LoadInterstitialAd("i", {}, [&](auto a, auto) { ad = a; });
  platform.Poll(1);
  Draw();
  const Color strip{0.97f, 0.95f, 0.85f, 1};
  EXPECT_TRUE(ColorNear(At(33, 115), strip));           // inside the strip, left of its text
  EXPECT_TRUE(ColorNear(At(20, 115), Color::black()));  // beside it
  EXPECT_TRUE(ColorNear(At(33, 90), Color::black()));   // above it
  ASSERT_TRUE(ad);
  ad->Show();
  platform.Poll(1.1);
  Draw();
  Rect close = SimulatedAdsView::CloseButton(platform.visibleAds().back());
  EXPECT_TRUE(ColorNear(At(5, 60), {0.08f, 0.09f, 0.12f, 1}));
  EXPECT_TRUE(
      ColorNear(At(static_cast<int>(close.x) + 2, static_cast<int>(close.y) + 2), {0.85f, 0.85f, 0.88f, 1}));
  EXPECT_FALSE(ColorNear(At(33, 115), strip));  // the page covers the banner
}

}  // namespace
}  // namespace engine::test
