#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SimulatedPlatform;

// The ad SDK's consent (user messaging) component, simulated. Script keys:
//   consent.required       the status says consent is required (default false), until a shown form is
//                          answered
//   consent.formAvailable  a form is available after the update (default true)
//   consent.updateError, consent.loadError, consent.showError   texts: that call fails with it
//   consent.latency        seconds from a call to its answer (default 0.3)
//   consent.answerAfter    seconds a shown form stays before the player answers it (default 3;
//                          0: only its close button)
// Answers come on the main thread.
class ConsentService {
 public:
  enum class Status { Unknown, Required, NotRequired, Obtained };
  struct Form {
    int id = 0;
  };
  using Error = std::optional<std::string>;

  explicit ConsentService(SimulatedPlatform& platform);
  static ConsentService* current();

  void RequestConsentInfoUpdate(bool tagForUnderAgeOfConsent, std::function<void(Error)> done);
  bool IsConsentFormAvailable() const { return available_; }
  void LoadForm(std::function<void(std::shared_ptr<Form>, Error)> done);
  Status ConsentStatus() const { return status_; }
  void Show(const std::shared_ptr<Form>& form, std::function<void(Error)> dismissed);

  int updates() const { return updates_; }
  int loads() const { return loads_; }
  int shows() const { return shows_; }
  bool formShowing() const { return screenId_ != 0; }

 private:
  void Answer(std::function<void()> deliver);
  SimulatedPlatform& platform_;
  Status status_ = Status::Unknown;
  bool available_ = false;
  int updates_ = 0, loads_ = 0, shows_ = 0, nextForm_ = 0;
  uint64_t screenId_ = 0;
};

}  // namespace engine
