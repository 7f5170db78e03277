#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ads {

// What the settings' start-up routine and the in-house windows ask of the ad façade. The façade
// (AddsCalling) derives from this and calls RegisterFacade(this) when it becomes its class's instance,
// so the settings and the in-house ads need not link the network adapters.
class AdsFacade : public engine::Component {
 public:
  virtual void ShowBanner() = 0;
  virtual void ShowAppOpenAd() = 0;

  // The registered façade; null when none is registered or it was destroyed.
  static AdsFacade* Live() { return live_.get(); }

 protected:
  static void RegisterFacade(AdsFacade* facade) {
    if (!live_) live_ = facade;
  }

 private:
  static inline engine::Ref<AdsFacade> live_;
};

}  // namespace ads
