/*
 * Runs the consent flow as a chain of callbacks: information update, form load, show, dismissal,
 * then another load. Each step looks up the consent service again and ends quietly if it is gone,
 * and callbacks reach the component through a Ref.
 */
#include "ads/services/AppTracking.h"

#include "engine/core/Log.h"

using namespace engine;

namespace ads {

void AppTracking::Start() {
  // With Manual set nothing starts by itself; ShowTracking has to be called.
  if (!Manual) StartCoroutine(StartRoutine());
}

Routine AppTracking::StartRoutine() {
  auto settle = WaitForSeconds(4.0f);
  co_await settle;
  ShowTracking();
}

void AppTracking::ShowTracking() {
  ConsentService* consent = ConsentService::current();
  if (!consent) {
    Log::Error("AppTracking: no consent service");
    return;
  }
  Ref<AppTracking> self = this;  // the answer may come after this object is gone
  consent->RequestConsentInfoUpdate(/*tagForUnderAgeOfConsent=*/false, [self](ConsentService::Error error) {
    if (AppTracking* t = self.get()) t->OnConsentInfoUpdated(error);
  });
}

void AppTracking::OnConsentInfoUpdated(ConsentService::Error error) {
  if (error) {
    Log::Error(*error);
    return;
  }
  ConsentService* consent = ConsentService::current();
  if (consent && consent->IsConsentFormAvailable()) LoadForm();
}

void AppTracking::LoadForm() {
  ConsentService* consent = ConsentService::current();
  if (!consent) return;
  Ref<AppTracking> self = this;
  consent->LoadForm([self](std::shared_ptr<ConsentService::Form> form, ConsentService::Error error) {
    if (AppTracking* t = self.get()) t->OnLoaded(std::move(form), error);
  });
}

void AppTracking::OnLoaded(std::shared_ptr<ConsentService::Form> form, ConsentService::Error error) {
  if (error) {
    Log::Error(*error);
    return;
  }
  // The form is kept even when consent is not required, and so not shown.
  _consentForm = std::move(form);
  ConsentService* consent = ConsentService::current();
  if (!consent || consent->ConsentStatus() != ConsentService::Status::Required) return;
  Ref<AppTracking> self = this;
  consent->Show(_consentForm, [self](ConsentService::Error e) {
    if (AppTracking* t = self.get()) t->OnDismissed(e);
  });
}

void AppTracking::OnDismissed(ConsentService::Error error) {
  if (error) {
    Log::Error(*error);
    return;
  }
  // Loads a fresh form after each dismissal. OnLoaded checks the status again, so the cycle of
  // showing ends once consent is no longer Required.
  LoadForm();
}

}  // namespace ads
