#pragma once
#include "ads/crosspromo/CrossPromoController.h"
#include "engine/core/Component.h"
#include "engine/core/RegisteredInstance.h"

namespace ads {

// Where the façade and the adapters find the game's five in-house placements (wired in the ad layer's
// scene).
class IH_AdsManager : public engine::Component, public engine::RegisteredInstance<IH_AdsManager> {
 public:
  engine::Ref<CrossPromoController> Big;          // full-screen (app-open substitute)
  engine::Ref<CrossPromoController> Native;       // medium rectangle
  engine::Ref<CrossPromoController> TopBanner;    // top banner
  engine::Ref<CrossPromoController> SmartBanner;  // full-width banner
  engine::Ref<CrossPromoController> InHouseAd;    // interstitial substitute

  static IH_AdsManager* Instance() { return RegisteredInstance<IH_AdsManager>::Instance(); }
  void Awake() override { RegisterInstance(this); }

  static void Describe(engine::TypeBuilder<IH_AdsManager>& t) {
    ENGINE_FIELDS(t, Big, Native, TopBanner, SmartBanner, InHouseAd);
  }
};

}  // namespace ads
