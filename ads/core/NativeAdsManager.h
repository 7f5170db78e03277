#pragma once
#include "engine/core/Component.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/core/Routine.h"

namespace ads {

// The top banner's permission, and a short watch that hides the in-house smart banner and native window
// when they come up just after a native panel closed.
class NativeAdsManager : public engine::Component, public engine::RegisteredInstance<NativeAdsManager> {
 public:
  bool CheckBanner = false;   // hide the in-house smart banner once it is on screen (with no banner type)
  bool CheckNative = false;   // hide the in-house native window once it is on screen
  bool CanShowBanner = true;  // the façade may show the top banner
  engine::RoutineHandle co;   // the running watch timer

  static NativeAdsManager* Instance() { return RegisteredInstance<NativeAdsManager>::Instance(); }
  // Restarts the watch timer: 5 s of real time after the last call both watch flags clear.
  void Reset();

  void Awake() override { RegisterInstance(this); }
  void Update() override;

  static void Describe(engine::TypeBuilder<NativeAdsManager>& t) {
    ENGINE_FIELDS(t, CheckBanner, CheckNative, CanShowBanner).Message("Reset", &NativeAdsManager::Reset);
  }

 private:
  engine::Routine Watch();
};

}  // namespace ads
