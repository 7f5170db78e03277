#pragma once
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"

namespace ads {

// On a panel that shows a native (medium-rectangle) ad in place of the top banner.
class NativeAdsController : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeBuilder<NativeAdsController>&) {}
};

// On a screen where no top banner may be shown.
class HideBanner : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeBuilder<HideBanner>&) {}
};

// On a cut-scene: an adaptive top banner while it plays, when the game otherwise has no banner.
class TimelineAdsController : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::TypeBuilder<TimelineAdsController>&) {}
};

// On a full-screen in-house window: the game nearly stops while it is visible. The scale is 0.0001,
// not 0, so game-time waits still crawl on; real-time waits are untouched.
class PauseOnShow : public engine::Component {
 public:
  float currentTimeScale = 1.0f;

  void OnEnable() override { PauseApp(true); }
  void OnDisable() override;
  void PauseApp(bool state);

  static void Describe(engine::TypeBuilder<PauseOnShow>& t) {
    ENGINE_FIELDS(t, currentTimeScale).Message("PauseApp", &PauseOnShow::PauseApp);
  }

 private:
  bool paused_ = false;  // a second PauseApp(true) must not remember the paused scale
};

// On an in-house item of a scrolling level list: the item leaves the list at creation and takes its
// place again only once its controller shows a game.
class LevelsAdsHandler : public engine::Component {
 public:
  engine::Ref<engine::ScrollRect> m_ScrollRect;
  engine::Ref<CrossPromoController> m_ScrollViewAdd;
  int c = 0;

  void Awake() override;
  static void Describe(engine::TypeBuilder<LevelsAdsHandler>& t) {
    ENGINE_FIELDS(t, m_ScrollRect, m_ScrollViewAdd, c);
  }

 private:
  engine::Routine WaitForGame();
};

// A promotion panel (the first child) shown on every second start of its scene.
class ADSB : public engine::Component {
 public:
  // The promoted game's Android package identifier; its store page opens on the configured host.
  std::string PromotedId;

  void Start() override;
  void LinkClick();
  void CloseAds();

  static void Describe(engine::TypeBuilder<ADSB>& t) {
    t.Field("PromotedId", &ADSB::PromotedId)
        .Message("LinkClick", &ADSB::LinkClick)
        .Message("CloseAds", &ADSB::CloseAds);
  }
};

}  // namespace ads
