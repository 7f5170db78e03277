/*
 * Simulates an ad SDK as a state machine per ad unit: Empty, Loading, Ready and, for full-screen
 * ads, Showing. Load and Show record the call, then schedule the outcome in two parts: one changes
 * unit state and the screen, the other raises the events. Banners and mrecs go on the screen
 * through UpdateView once they are both loaded and asked for, while interstitials and rewarded ads
 * go through Show and Close. A generation number stamped on each load lets late answers and timers
 * recognise that their ad is gone. The script sets latencies, fill, errors, clicks and closing.
 */
#include "engine/platform/AppLovinSdk.h"

#include <algorithm>

#include "engine/platform/SimulatedPlatform.h"

namespace engine {

using namespace applovin;

std::string ErrorInfo::ToString() const {
  return "[ErrorInfo code: " + std::to_string(code) + ", message: " + message + "]";
}

namespace {

ScreenSpot SpotOf(BannerPosition p) {
  switch (p) {
    case BannerPosition::TopCenter: return ScreenSpot::Top;
    case BannerPosition::TopLeft: return ScreenSpot::TopLeft;
    case BannerPosition::TopRight: return ScreenSpot::TopRight;
    case BannerPosition::Centered: return ScreenSpot::Center;
    case BannerPosition::CenterLeft: return ScreenSpot::CenterLeft;
    case BannerPosition::CenterRight: return ScreenSpot::Center;
    case BannerPosition::BottomCenter: return ScreenSpot::Bottom;
    case BannerPosition::BottomLeft: return ScreenSpot::BottomLeft;
    case BannerPosition::BottomRight: return ScreenSpot::BottomRight;
  }
  return ScreenSpot::Top;
}

// The match is exact, so the script must list formats as FormatName spells them.
bool Listed(const SimulationScript& s, const char* key, const std::string& format) {
  auto formats = s.List(key);
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

AppLovinSdk::AppLovinSdk(SimulatedPlatform& platform) : platform_(platform) {}
AppLovinSdk::~AppLovinSdk() = default;

AppLovinSdk* AppLovinSdk::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->applovin() : nullptr;
}

// These names also serve as script keys and as text in the call record, so changing one changes
// which script settings apply.
const char* AppLovinSdk::FormatName(Kind kind) {
  switch (kind) {
    case Kind::Interstitial: return "interstitial";
    case Kind::Rewarded: return "rewarded";
    case Kind::Banner: return "banner";
    case Kind::MRec: return "mrec";
  }
  return "interstitial";
}

bool AppLovinSdk::offThread() const { return platform_.script().Flag("applovin.offThread", false); }

// Creates an Empty unit when there is none. The kind is part of the key, so a banner and an mrec
// with the same unit id keep separate states.
AppLovinSdk::Unit& AppLovinSdk::UnitOf(Kind kind, const std::string& unit) {
  return units_[{static_cast<int>(kind), unit}];
}

// Unlike UnitOf it adds nothing, so asking about an unknown unit leaves the map unchanged.
const AppLovinSdk::Unit* AppLovinSdk::FindUnit(Kind kind, const std::string& unit) const {
  auto it = units_.find({static_cast<int>(kind), unit});
  return it == units_.end() ? nullptr : &it->second;
}

// A repeat call is recorded but starts nothing while an attempt is pending or after one has
// succeeded.
void AppLovinSdk::InitializeSdk() {
  calls_.push_back("initialize");
  if (initializing_ || initialized_) return;
  initializing_ = true;
  // The key is read now, not when the answer comes, so a key set during the latency does not alter
  // this attempt's result.
  bool keyed = !sdkKey_.empty();
  platform_.Schedule(
      platform_.script().Number("applovin.initLatency", 0.2), offThread(),
      [this, keyed] {
        initialized_ = keyed;
        initFailed_ = !keyed;
      },
      [this, keyed] { OnSdkInitializedEvent(SdkConfiguration{keyed}); });
}

void AppLovinSdk::LoadInterstitial(const std::string& unit) { Load(Kind::Interstitial, unit); }
void AppLovinSdk::LoadRewardedAd(const std::string& unit) { Load(Kind::Rewarded, unit); }
void AppLovinSdk::ShowInterstitial(const std::string& unit) { Show(Kind::Interstitial, unit); }
void AppLovinSdk::ShowRewardedAd(const std::string& unit) { Show(Kind::Rewarded, unit); }

bool AppLovinSdk::IsInterstitialReady(const std::string& unit) const {
  const Unit* u = FindUnit(Kind::Interstitial, unit);
  return u && u->state == Unit::State::Ready;
}
bool AppLovinSdk::IsRewardedAdReady(const std::string& unit) const {
  const Unit* u = FindUnit(Kind::Rewarded, unit);
  return u && u->state == Unit::State::Ready;
}

// Shared by all four formats. `view` picks the event set: banners and mrecs report through
// ViewEventsOf, the full-screen formats through EventsOf.
void AppLovinSdk::Load(Kind kind, const std::string& unit) {
  const std::string format = FormatName(kind);
  calls_.push_back("load " + format + " " + unit);
  bool view = kind == Kind::Banner || kind == Kind::MRec;
  // Before initialization the load fails through a scheduled event and the unit stays untouched,
  // so it can be loaded again later.
  if (!initialized_) {
    ErrorInfo error{-5601, "The SDK is not initialized."};
    std::string u = unit;
    platform_.Schedule(0, offThread(), {}, [this, kind, view, u, error] {
      if (view)
        ViewEventsOf(kind).OnAdLoadFailedEvent(u, error);
      else
        EventsOf(kind).OnAdLoadFailedEvent(u, error);
    });
    return;
  }
  Unit& u = UnitOf(kind, unit);
  if (u.state != Unit::State::Empty) return;  // loading, ready or on the screen: nothing to do
  u.state = Unit::State::Loading;
  // Tells this load from later ones. If a banner loading as generation 1 is destroyed and created
  // again as generation 2, the first answer finds 2 and is dropped.
  uint64_t generation = u.generation = ++nextGeneration_;
  const SimulationScript& s = platform_.script();
  // With a fill of 0.25, a draw of 0.1 loads the ad and a draw of 0.6 fails it.
  bool filled = platform_.Chance() < s.Number("applovin.fill", format, 1.0);
  ErrorInfo error{static_cast<int>(s.Number("applovin.errorCode", format, 204)),
                  s.Text("applovin.errorMessage", format, "No Fill")};
  // Carries the first step's verdict to the event step: it stays false for a dropped answer, so no
  // load event is raised for a destroyed unit.
  auto answered = std::make_shared<bool>(false);
  platform_.Schedule(
      s.Number("applovin.latency", format, 0.5), offThread(),
      [this, kind, unit, generation, filled, answered] {
        auto it = units_.find({static_cast<int>(kind), unit});
        if (it == units_.end() || it->second.generation != generation) return;  // destroyed meanwhile
        *answered = true;
        it->second.state = filled ? Unit::State::Ready : Unit::State::Empty;
        // A banner shown before its load finished gets on the screen here; for full-screen kinds
        // the call does nothing.
        UpdateView(kind, unit);
      },
      [this, kind, view, unit, filled, error, answered] {
        if (!*answered) return;
        AdInfo info{unit};
        if (view)
          filled ? ViewEventsOf(kind).OnAdLoadedEvent(unit, info)
                 : ViewEventsOf(kind).OnAdLoadFailedEvent(unit, error);
        else
          filled ? EventsOf(kind).OnAdLoadedEvent(unit, info)
                 : EventsOf(kind).OnAdLoadFailedEvent(unit, error);
      });
}

void AppLovinSdk::Show(Kind kind, const std::string& unit) {
  const std::string format = FormatName(kind);
  calls_.push_back("show " + format + " " + unit);
  const SimulationScript& s = platform_.script();
  bool thread = offThread();
  AdInfo info{unit};
  Unit& u = UnitOf(kind, unit);
  // The unit's state is left alone, so a second Show during a display reports a failure without
  // disturbing the ad on the screen.
  if (u.state != Unit::State::Ready) {
    ErrorInfo notReady{-24, "The ad is not ready."};
    platform_.Schedule(0, thread, {}, [this, kind, unit, notReady, info] {
      EventsOf(kind).OnAdDisplayFailedEvent(unit, notReady, info);
    });
    return;
  }
  if (Listed(s, "applovin.showFails", format)) {
    // A failed display uses up the ad; the unit must be loaded again.
    u.state = Unit::State::Empty;
    ErrorInfo failed{-23, "The simulated ad failed to display."};
    platform_.Schedule(0.1, thread, {}, [this, kind, unit, failed, info] {
      EventsOf(kind).OnAdDisplayFailedEvent(unit, failed, info);
    });
    return;
  }
  // Set at once, before the ad reaches the screen, so another Show in between finds the unit no
  // longer Ready.
  u.state = Unit::State::Showing;
  uint64_t generation = u.generation;
  bool click = Listed(s, "applovin.clicks", format);
  // The script gives millionths: the default 1000 becomes a revenue of 0.001.
  double revenue = s.Number("applovin.paidValue", 1000) / 1e6;
  SimulatedPlatform::VisibleAd v;
  v.network = "AppLovin";
  v.format = format;
  v.unit = unit;
  platform_.Schedule(
      0, thread,
      [this, kind, unit, generation, v] {
        Unit& now = UnitOf(kind, unit);
        if (now.generation != generation || now.state != Unit::State::Showing) return;
        now.screenId = platform_.ShowOnScreen(
            v, ScreenSpot::FullScreen, [this, kind, unit, generation] { Close(kind, unit, generation); },
            [this, kind, unit] {
              platform_.Schedule(0, offThread(), {},
                                 [this, kind, unit] { EventsOf(kind).OnAdClickedEvent(unit, AdInfo{unit}); });
            });
      },
      [this, kind, unit, click, revenue, info] {
        EventsOf(kind).OnAdDisplayedEvent(unit, info);
        AdInfo paid = info;
        paid.revenue = revenue;
        EventsOf(kind).OnAdRevenuePaidEvent(unit, paid);
        if (click) EventsOf(kind).OnAdClickedEvent(unit, info);
      });
  // Zero or less sets no timer, leaving the ad up until the close callback given to ShowOnScreen
  // runs.
  double closeAfter = s.Number("applovin.closeAfter", 5);
  if (closeAfter > 0)
    platform_.Schedule(closeAfter, false, [this, kind, unit, generation] { Close(kind, unit, generation); });
}

// Both the timer and the screen's close callback end up here, and only the first has an effect. If
// generation 3 is closed early and the unit reloads as 4, the timer still holding 3 does nothing.
void AppLovinSdk::Close(Kind kind, const std::string& unit, uint64_t generation) {
  Unit& u = UnitOf(kind, unit);
  if (u.generation != generation || u.state != Unit::State::Showing || !u.screenId) return;
  // Emptied before the events go out, so a handler of the hidden event can load the next ad
  // straight away.
  u.state = Unit::State::Empty;
  platform_.HideFromScreen(u.screenId);
  u.screenId = 0;
  bool reportClose = !Listed(platform_.script(), "applovin.neverCloses", FormatName(kind));
  platform_.Schedule(0, offThread(), {}, [this, kind, unit, reportClose] {
    AdInfo info{unit};
    // The reward comes before the hidden event, and is given even when the script suppresses that
    // event.
    if (kind == Kind::Rewarded) EventsOf(kind).OnAdReceivedRewardEvent(unit, Reward{"coins", 10}, info);
    if (reportClose) EventsOf(kind).OnAdHiddenEvent(unit, info);
  });
}

void AppLovinSdk::CreateBanner(const std::string& unit, BannerPosition position) {
  calls_.push_back("create banner " + unit);
  Unit& u = UnitOf(Kind::Banner, unit);
  // Stored before loading because UpdateView reads it when placing the view. Creating a unit that
  // is already loading or loaded starts no new load.
  u.position = position;
  Load(Kind::Banner, unit);
}
void AppLovinSdk::CreateMRec(const std::string& unit, BannerPosition position) {
  calls_.push_back("create mrec " + unit);
  Unit& u = UnitOf(Kind::MRec, unit);
  u.position = position;
  Load(Kind::MRec, unit);
}

void AppLovinSdk::ShowBanner(const std::string& unit) {
  calls_.push_back("show banner " + unit);
  // Only records the wish if the ad is still loading; the load answer then places it. A unit that
  // was never created is ignored.
  if (auto* u = const_cast<Unit*>(FindUnit(Kind::Banner, unit)))
    u->shown = true, UpdateView(Kind::Banner, unit);
}
void AppLovinSdk::HideBanner(const std::string& unit) {
  calls_.push_back("hide banner " + unit);
  if (auto* u = const_cast<Unit*>(FindUnit(Kind::Banner, unit)))
    u->shown = false, UpdateView(Kind::Banner, unit);
}
void AppLovinSdk::ShowMRec(const std::string& unit) {
  calls_.push_back("show mrec " + unit);
  if (auto* u = const_cast<Unit*>(FindUnit(Kind::MRec, unit))) u->shown = true, UpdateView(Kind::MRec, unit);
}
void AppLovinSdk::HideMRec(const std::string& unit) {
  calls_.push_back("hide mrec " + unit);
  if (auto* u = const_cast<Unit*>(FindUnit(Kind::MRec, unit))) u->shown = false, UpdateView(Kind::MRec, unit);
}

void AppLovinSdk::DestroyBanner(const std::string& unit) {
  calls_.push_back("destroy banner " + unit);
  auto it = units_.find({static_cast<int>(Kind::Banner), unit});
  if (it == units_.end()) return;
  // The screen id lives in the unit, so the view must come down before the erase. Erasing also
  // makes a pending load answer find nothing and drop out.
  platform_.HideFromScreen(it->second.screenId);
  units_.erase(it);
}
void AppLovinSdk::DestroyMRec(const std::string& unit) {
  calls_.push_back("destroy mrec " + unit);
  auto it = units_.find({static_cast<int>(Kind::MRec), unit});
  if (it == units_.end()) return;
  platform_.HideFromScreen(it->second.screenId);
  units_.erase(it);
}

// Brings the screen in line with the unit, and can be called after any change: when the wanted and
// actual states agree it returns. A nonzero screenId means the view is on the screen; a visible
// view's unit stays Ready, not Showing.
void AppLovinSdk::UpdateView(Kind kind, const std::string& unit) {
  if (kind != Kind::Banner && kind != Kind::MRec) return;
  Unit& u = UnitOf(kind, unit);
  bool shouldShow = u.shown && u.state == Unit::State::Ready;
  if (shouldShow == (u.screenId != 0)) return;
  if (!shouldShow) {
    platform_.HideFromScreen(u.screenId);
    u.screenId = 0;
    return;
  }
  SimulatedPlatform::VisibleAd v;
  v.network = "AppLovin";
  v.format = FormatName(kind);
  v.unit = unit;
  v.width = kind == Kind::Banner ? 320.0f : 300.0f;
  v.height = kind == Kind::Banner ? 50.0f : 250.0f;
  u.screenId = platform_.ShowOnScreen(v, SpotOf(u.position), {}, [this, kind, unit] {
    platform_.Schedule(0, offThread(), {},
                       [this, kind, unit] { ViewEventsOf(kind).OnAdClickedEvent(unit, AdInfo{unit}); });
  });
}

void AppLovinSdk::ShowMediationDebugger() {
  calls_.push_back("show mediation debugger");
  debuggerShown_ = true;
}

}  // namespace engine
