#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/RegisteredInstance.h"
#include "engine/core/Routine.h"
#include "engine/platform/ConsentService.h"

namespace ads {

// Asks for privacy consent through the ad SDK's consent component a few seconds after its scene starts:
// refreshes the consent information, loads a form when one is available and shows it only while the
// status says consent is required. Every error is logged and ends the flow for this start.
class AppTracking : public engine::Component, public engine::RegisteredInstance<AppTracking> {
 public:
  bool Manual = false;
  std::shared_ptr<engine::ConsentService::Form> _consentForm;

  static AppTracking* Instance() { return RegisteredInstance<AppTracking>::Instance(); }
  void Awake() override { RegisterInstance(this); }
  void Start() override;
  void ShowTracking();

  static void Describe(engine::TypeBuilder<AppTracking>& t) {
    ENGINE_FIELDS(t, Manual).Message("ShowTracking", &AppTracking::ShowTracking);
  }

 private:
  engine::Routine StartRoutine();
  void OnConsentInfoUpdated(engine::ConsentService::Error error);
  void LoadForm();
  void OnLoaded(std::shared_ptr<engine::ConsentService::Form> form, engine::ConsentService::Error error);
  void OnDismissed(engine::ConsentService::Error error);
};

}  // namespace ads
