/*
 * Plays out the consent flow in three steps that share the availability flag, the status and the
 * id of the page on screen. An update sets whether a form is available, LoadForm hands one out
 * only once that flag is set, and Show puts up a page whose closing makes the status Obtained.
 * Each call counts itself and reads its scripted error at once, while its answer waits in the
 * platform's schedule.
 */
#include "engine/platform/ConsentService.h"

#include "engine/platform/SimulatedPlatform.h"

namespace engine {

namespace {
ConsentService::Error ScriptedError(const SimulationScript& s, const char* key) {
  if (!s.Has(key)) return std::nullopt;
  return s.Text(key, "");
}
}  // namespace

ConsentService::ConsentService(SimulatedPlatform& platform) : platform_(platform) {}

ConsentService* ConsentService::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->consent() : nullptr;
}

// The empty third argument leaves out the state step; with offThread false, `deliver` itself runs
// on the main thread in a later part of Poll(), so it may change members.
void ConsentService::Answer(std::function<void()> deliver) {
  platform_.Schedule(platform_.script().Number("consent.latency", 0.3), false, {}, std::move(deliver));
}

void ConsentService::RequestConsentInfoUpdate(bool, std::function<void(Error)> done) {
  ++updates_;
  const SimulationScript& s = platform_.script();
  Error error = ScriptedError(s, "consent.updateError");
  // `s` refers to the platform's own script member, not a local copy, so it is still valid when
  // the answer runs.
  Answer([this, done, error, &s] {
    if (!error) {
      available_ = s.Flag("consent.formAvailable", true);
      // Consent once obtained survives later updates; only the other states are decided again from
      // the script.
      if (status_ != Status::Obtained)
        status_ = s.Flag("consent.required", false) ? Status::Required : Status::NotRequired;
    }
    if (done) done(error);
  });
}

void ConsentService::LoadForm(std::function<void(std::shared_ptr<Form>, Error)> done) {
  ++loads_;
  Error error = ScriptedError(platform_.script(), "consent.loadError");
  // A scripted error keeps its own text; this one only fills in when none was set.
  if (!available_ && !error) error = "No consent form available.";
  std::shared_ptr<Form> form;
  if (!error) form = std::make_shared<Form>(Form{++nextForm_});
  Answer([done, form, error] {
    if (done) done(form, error);
  });
}

void ConsentService::Show(const std::shared_ptr<Form>& form, std::function<void(Error)> dismissed) {
  ++shows_;
  const SimulationScript& s = platform_.script();
  Error error = ScriptedError(s, "consent.showError");
  if (!form) error = "No form to show.";
  if (error || screenId_ != 0) {
    if (!error) error = "A form is already shown.";
    Answer([dismissed, error] {
      if (dismissed) dismissed(error);
    });
    return;
  }
  auto close = [this, dismissed] {
    if (screenId_ == 0) return;
    platform_.HideFromScreen(screenId_);
    // Cleared before `dismissed` runs, so that callback sees no form showing and may call Show
    // again.
    screenId_ = 0;
    status_ = Status::Obtained;
    if (dismissed) dismissed(std::nullopt);
  };
  SimulatedPlatform::VisibleAd page;
  page.network = "Consent";
  page.format = "consentForm";
  page.fullScreen = true;
  screenId_ = platform_.ShowOnScreen(page, ScreenSpot::FullScreen, close, {});
  const double after = s.Number("consent.answerAfter", 3.0);
  if (after > 0) platform_.Schedule(after, false, close);
}

}  // namespace engine
