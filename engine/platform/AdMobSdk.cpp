/*
 * Simulates the AdMob SDK on top of a SimulatedPlatform. Loads, shows and closings return at once
 * and are answered later by callbacks scheduled on the platform, with fill, latency, errors and
 * failures taken from its script. Views and ads are shared objects owned by the caller. They point
 * back to the SDK with a raw pointer, while the SDK keeps weak references to them. A nonzero
 * screenId_ marks what is on screen, and requests are also logged as text in calls_.
 */
#include "engine/platform/AdMobSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SimulatedPlatform.h"

namespace engine {

namespace admob {

namespace {

// These strings are the keys that script entries are matched against, as well as the format names
// in calls_ and on screen, so renaming one changes which script settings apply.
const char* FormatName(FullScreenFormat f) {
  switch (f) {
    case FullScreenFormat::Interstitial: return "interstitial";
    case FullScreenFormat::Rewarded: return "rewarded";
    case FullScreenFormat::RewardedInterstitial: return "rewardedInterstitial";
    case FullScreenFormat::AppOpen: return "appOpen";
  }
  return "interstitial";
}

// Medium rectangles fill from their own script keys.
const char* BannerFormat(AdSize size) { return size.height >= 250 ? "mrec" : "banner"; }

ScreenSpot SpotOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return ScreenSpot::Top;
    case AdPosition::Bottom: return ScreenSpot::Bottom;
    case AdPosition::TopLeft: return ScreenSpot::TopLeft;
    case AdPosition::TopRight: return ScreenSpot::TopRight;
    case AdPosition::BottomLeft: return ScreenSpot::BottomLeft;
    case AdPosition::BottomRight: return ScreenSpot::BottomRight;
    case AdPosition::Center: return ScreenSpot::Center;
  }
  return ScreenSpot::Top;
}

// How long a loaded ad stays showable; past it the SDK treats it as stale.
constexpr double kAdLifetimeSeconds = 3600;

}  // namespace

// Converts screen pixels to density-independent units, where 160 dpi is one to one; a dpi of 0 or
// less leaves the pixel width as it is. The height keeps the 320x50 shape within 50 to 90. For
// example, 1080 pixels at 480 dpi give 1080 / 3 = 360 wide and 360 * 50 / 320 = 56 high. The cap
// of 90 also keeps the result in the "banner" format, below the 250 of a medium rectangle.
AdSize AdSize::AnchoredAdaptiveFullWidth() {
  float dpi = Screen::dpi();
  float dp = static_cast<float>(Screen::width()) / (dpi > 0 ? dpi / 160.0f : 1.0f);
  int width = std::max(1, static_cast<int>(std::lround(dp)));
  int height = std::clamp(width * 50 / 320, 50, 90);
  return {width, height, true};
}

const char* AppStateName(AppState state) {
  return state == AppState::Foreground ? "Foreground" : "Background";
}

// The view must be owned by a shared_ptr, as CreateBannerView arranges, or shared_from_this
// throws.
void BannerView::LoadAd(const AdRequest&) {
  if (sdk_ && !destroyed_) sdk_->LoadBanner(shared_from_this());
}
// Before a load has filled, this only clears the flag; the banner goes up when the load's answer
// calls UpdateBanner.
void BannerView::Show() {
  hidden_ = false;
  if (sdk_) sdk_->UpdateBanner(*this);
}
void BannerView::Hide() {
  hidden_ = true;
  if (sdk_) sdk_->UpdateBanner(*this);
}
void BannerView::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Outdates any load still in flight, whose answer compares its own number with this one.
  ++generation_;
  if (sdk_) {
    sdk_->calls_.push_back(std::string("destroy ") + BannerFormat(size_) + " " + unit_);
    sdk_->UpdateBanner(*this);
  }
}

// The age counts from the moment the load was answered, not from the request. An ad exactly 3600
// seconds old has already expired.
bool FullScreenAd::CanShowAd() const {
  return sdk_ && !shown_ && !destroyed_ && sdk_->platform_.now() - loadedAt_ < kAdLifetimeSeconds;
}
void FullScreenAd::Show() { Show(nullptr); }
// Once the SDK is gone nothing happens at all: no failure event and no reward.
void FullScreenAd::Show(std::function<void(Reward)> onReward) {
  if (sdk_) sdk_->ShowFullScreen(shared_from_this(), std::move(onReward));
}
void FullScreenAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (!sdk_) return;
  sdk_->calls_.push_back(std::string("destroy ") + FormatName(format_) + " " + unit_);
  sdk_->platform_.HideFromScreen(screenId_);
  // With the id cleared, a close timer still pending finds nothing to close, so a destroyed ad
  // gives no reward or closed event through it.
  screenId_ = 0;
}

}  // namespace admob

using namespace admob;

AdMobSdk::AdMobSdk(SimulatedPlatform& platform) : platform_(platform) {}
// The caller may hold views and ads longer than the SDK lives. Clearing their back pointers turns
// later loads and shows into no-ops and makes CanShowAd false.
AdMobSdk::~AdMobSdk() {
  for (auto& weak : ads_)
    if (auto ad = weak.lock()) ad->sdk_ = nullptr;
  for (auto& weak : views_)
    if (auto view = weak.lock()) view->sdk_ = nullptr;
}

namespace {

// Drops the entries whose object is gone, so a long run's lists stay as long as what is alive.
template <typename T>
void Remember(std::vector<std::weak_ptr<T>>& list, const std::shared_ptr<T>& item) {
  // Sweeps only once the list holds 64 entries, so short lists are never scanned.
  if (list.size() >= 64) std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
  list.push_back(item);
}

}  // namespace

AdMobSdk* AdMobSdk::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->admob() : nullptr;
}

// Read when an event is scheduled, so a flag changed mid-run affects later events. Banner clicks
// are the exception: they keep the value from when the banner went up.
bool AdMobSdk::offThread() const { return platform_.script().Flag("admob.offThread", false); }

void AdMobSdk::ExecuteInUpdate(std::function<void()> action) { MainThreadQueue::Post(std::move(action)); }

void AdMobSdk::Initialize(std::function<void(InitializationStatus)> onComplete) {
  calls_.push_back("initialize");
  // A repeated call does not start again, even while the first is pending. Its callback is
  // scheduled with no delay, so it need not wait for the first call's latency.
  if (initializing_ || initialized_) {
    if (onComplete) platform_.Schedule(0, offThread(), {}, [onComplete] { onComplete({}); });
    return;
  }
  initializing_ = true;
  platform_.Schedule(
      platform_.script().Number("admob.initLatency", 0.2), offThread(), [this] { initialized_ = true; },
      [onComplete] {
        if (onComplete) onComplete({});
      });
}

// The SDK remembers the view only weakly, so the caller has to keep the returned pointer. Nothing
// is loaded or shown yet.
std::shared_ptr<BannerView> AdMobSdk::CreateBannerView(const std::string& unit, AdSize size,
                                                       AdPosition position) {
  auto view = std::make_shared<BannerView>();
  view->sdk_ = this;
  view->unit_ = unit;
  view->size_ = size;
  view->position_ = position;
  Remember(views_, view);
  calls_.push_back(std::string("create ") + BannerFormat(size) + " " + unit + " " +
                   std::to_string(size.width) + "x" + std::to_string(size.height));
  return view;
}

void AdMobSdk::LoadBanner(const std::shared_ptr<BannerView>& view) {
  const std::string format = BannerFormat(view->size_);
  calls_.push_back("load " + format + " " + view->unit_);
  const SimulationScript& s = platform_.script();
  // Each load takes a new number, so only the latest is answered. If loads 1 and 2 overlap, the
  // answer to 1 finds generation 2 and is dropped without an event.
  uint64_t generation = ++view->generation_;
  // The outcome and its error are settled at the request, so later script changes do not touch a
  // load in flight.
  bool filled = platform_.Chance() < s.Number("admob.fill", format, 1.0);
  LoadAdError error{static_cast<int>(s.Number("admob.errorCode", format, 3)),
                    s.Text("admob.errorMessage", format, "No fill.")};
  int64_t paid = static_cast<int64_t>(s.Number("admob.paidValue", 1000));
  std::weak_ptr<BannerView> weak = view;
  // Shared by the two callbacks below: events are raised only if the first one accepted the answer
  // and updated the view.
  auto answered = std::make_shared<bool>(false);
  platform_.Schedule(
      s.Number("admob.latency", format, 0.5), offThread(),
      [this, weak, generation, filled, answered] {
        auto v = weak.lock();
        if (!v || v->generation_ != generation || v->destroyed_) return;  // reloaded or destroyed meanwhile
        *answered = true;
        // A failed reload clears this too, so UpdateBanner takes down a banner that was showing
        // from an earlier load.
        v->loaded_ = filled;
        UpdateBanner(*v);
      },
      [weak, filled, error, paid, answered] {
        auto v = weak.lock();
        if (!v || !*answered) return;
        if (!filled) {
          v->OnBannerAdLoadFailed(error);
          return;
        }
        v->OnBannerAdLoaded();
        v->OnAdImpressionRecorded();
        v->OnAdPaid({"USD", paid});
      });
}

// Brings the screen in line with the view's flags. It does nothing when they already agree, so it
// can be called after any flag change, and a successful reload keeps the banner already up.
void AdMobSdk::UpdateBanner(BannerView& view) {
  bool shouldShow = view.loaded_ && !view.hidden_ && !view.destroyed_;
  if (shouldShow == (view.screenId_ != 0)) return;
  if (!shouldShow) {
    platform_.HideFromScreen(view.screenId_);
    view.screenId_ = 0;
    return;
  }
  SimulatedPlatform::VisibleAd ad;
  ad.network = "AdMob";
  ad.format = BannerFormat(view.size_);
  ad.unit = view.unit_;
  ad.width = static_cast<float>(view.size_.width);
  ad.height = static_cast<float>(view.size_.height);
  std::weak_ptr<BannerView> weak = view.shared_from_this();
  bool thread = offThread();
  view.screenId_ = platform_.ShowOnScreen(ad, SpotOf(view.position_), {}, [this, weak, thread] {
    platform_.Schedule(0, thread, {}, [weak] {
      if (auto v = weak.lock()) v->OnAdClicked();
    });
  });
}

void AdMobSdk::LoadInterstitialAd(const std::string& unit, const AdRequest&, LoadCallback callback) {
  LoadFullScreen(FullScreenFormat::Interstitial, unit, std::move(callback));
}
void AdMobSdk::LoadRewardedAd(const std::string& unit, const AdRequest&, LoadCallback callback) {
  LoadFullScreen(FullScreenFormat::Rewarded, unit, std::move(callback));
}
void AdMobSdk::LoadRewardedInterstitialAd(const std::string& unit, const AdRequest&, LoadCallback callback) {
  LoadFullScreen(FullScreenFormat::RewardedInterstitial, unit, std::move(callback));
}
void AdMobSdk::LoadAppOpenAd(const std::string& unit, ScreenOrientation, const AdRequest&,
                             LoadCallback callback) {
  LoadFullScreen(FullScreenFormat::AppOpen, unit, std::move(callback));
}

// The ad object is made before the outcome is known and kept alive by the scheduled callbacks. The
// caller receives it only on a fill.
void AdMobSdk::LoadFullScreen(FullScreenFormat format, const std::string& unit, LoadCallback callback) {
  const std::string name = FormatName(format);
  calls_.push_back("load " + name + " " + unit);
  const SimulationScript& s = platform_.script();
  bool filled = platform_.Chance() < s.Number("admob.fill", name, 1.0);
  auto nullAds = s.List("admob.nullAd");
  // Formats listed here answer with neither an ad nor an error, whatever the fill draw said, so
  // callers can be tested against that case.
  bool neither = std::find(nullAds.begin(), nullAds.end(), name) != nullAds.end();
  LoadAdError error{static_cast<int>(s.Number("admob.errorCode", name, 3)),
                    s.Text("admob.errorMessage", name, "No fill.")};
  auto ad = std::make_shared<FullScreenAd>();
  ad->sdk_ = this;
  ad->format_ = format;
  ad->unit_ = unit;
  Remember(ads_, ad);
  platform_.Schedule(
      s.Number("admob.latency", name, 0.5), offThread(), [this, ad] { ad->loadedAt_ = platform_.now(); },
      [ad, filled, neither, error, callback] {
        if (!callback) return;
        if (neither)
          callback(nullptr, std::nullopt);
        else if (filled)
          callback(ad, std::nullopt);
        else
          callback(nullptr, error);
      });
}

void AdMobSdk::ShowFullScreen(const std::shared_ptr<FullScreenAd>& ad, std::function<void(Reward)> onReward) {
  const std::string name = FormatName(ad->format_);
  calls_.push_back("show " + name + " " + ad->unit_);
  if (ad->destroyed_) return;
  const SimulationScript& s = platform_.script();
  bool thread = offThread();
  if (!ad->CanShowAd()) {
    // Destroyed ads have already returned, so only two reasons remain. An ad both shown and
    // expired reports that it was shown.
    AdError stale{1, ad->shown_ ? "The ad has already been shown." : "The ad has expired."};
    platform_.Schedule(0, thread, {}, [ad, stale] { ad->OnAdFullScreenContentFailed(stale); });
    return;
  }
  // Set before the scripted failure below, so a failed show uses up the ad as well: showing it
  // again reports that it was already shown.
  ad->shown_ = true;
  auto listed = [&s](const char* key, const std::string& format) {
    auto formats = s.List(key);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  };
  if (listed("admob.showFails", name)) {
    AdError failed{0, "The simulated ad failed to show."};
    platform_.Schedule(0.1, thread, {}, [ad, failed] { ad->OnAdFullScreenContentFailed(failed); });
    return;
  }
  bool click = listed("admob.clicks", name);
  int64_t paid = static_cast<int64_t>(s.Number("admob.paidValue", 1000));
  platform_.Schedule(
      0, thread,
      [this, ad, onReward, name] {
        // The ad may be destroyed between the call to Show and this step.
        if (ad->destroyed_) return;
        SimulatedPlatform::VisibleAd v;
        v.network = "AdMob";
        v.format = name;
        v.unit = ad->unit_;
        std::weak_ptr<FullScreenAd> weak = ad;
        ad->screenId_ = platform_.ShowOnScreen(
            v, ScreenSpot::FullScreen,
            [this, weak, onReward] {
              if (auto a = weak.lock()) CloseFullScreen(a, onReward);
            },
            [this, weak] {
              platform_.Schedule(0, offThread(), {}, [weak] {
                if (auto a = weak.lock()) a->OnAdClicked();
              });
            });
      },
      [ad, click, paid] {
        ad->OnAdFullScreenContentOpened();
        ad->OnAdImpressionRecorded();
        ad->OnAdPaid({"USD", paid});
        if (click) ad->OnAdClicked();
      });
  // Zero or less sets no timer, leaving the ad up until the screen's own close callback fires.
  double closeAfter = s.Number("admob.closeAfter", 5);
  if (closeAfter > 0)
    platform_.Schedule(closeAfter, false, [this, ad, onReward] { CloseFullScreen(ad, onReward); });
}

void AdMobSdk::CloseFullScreen(const std::shared_ptr<FullScreenAd>& ad,
                               std::function<void(Reward)> onReward) {
  // Both the timer and the screen can ask for the close. The first one wins, so the reward is
  // given at most once; a zero id means the ad is not on screen.
  if (ad->closed_ || ad->destroyed_ || !ad->screenId_) return;
  ad->closed_ = true;
  platform_.HideFromScreen(ad->screenId_);
  ad->screenId_ = 0;
  const std::string name = FormatName(ad->format_);
  // For a listed format the ad still leaves the screen and still pays its reward; only the closed
  // event is withheld.
  auto neverCloses = platform_.script().List("admob.neverCloses");
  bool reportClose = std::find(neverCloses.begin(), neverCloses.end(), name) == neverCloses.end();
  bool rewarded =
      ad->format_ == FullScreenFormat::Rewarded || ad->format_ == FullScreenFormat::RewardedInterstitial;
  platform_.Schedule(0, offThread(), {}, [ad, onReward, rewarded, reportClose] {
    // The reward comes before the closed event, so a close handler can already see it. For formats
    // without rewards, onReward is ignored.
    if (rewarded && onReward) onReward({"coins", 10.0});
    if (reportClose) ad->OnAdFullScreenContentClosed();
  });
}

// Handlers run from the schedule rather than inside this call, under the same thread setting as
// the ad events.
void AdMobSdk::NotifyAppState(AppState state) {
  platform_.Schedule(0, offThread(), {}, [this, state] { AppStateChanged(state); });
}

}  // namespace engine
