#pragma once
#include <map>
#include <string>
#include <vector>

namespace engine {

// How the simulated platform services behave in a run: "key = value" lines from a settings file
// (`--ads-script`, '#' starts a comment) and single settings from the command line (`--ads-set
// key=value`), the later winning. Only known keys are taken, each checked against its kind, so a typo
// stops the run instead of silently scripting nothing. Keys (N is "admob" or "applovin", F a format of
// that network: admob banner, mrec, interstitial, rewarded, rewardedInterstitial, appOpen; applovin
// interstitial, rewarded, banner, mrec):
//   N.fill, N.fill.F          chance 0..1 that a load fills (default 1)
//   N.latency, N.latency.F    seconds of real time from a load to its answer (default 0.5)
//   N.initLatency             seconds from initialisation to its completion (default 0.2)
//   N.errorCode, N.errorMessage, N.errorCode.F, N.errorMessage.F   the answer to a load without fill
//                             (default: admob 3 "No fill.", applovin 204 "No Fill")
//   N.showFails, N.neverCloses, N.clicks, admob.nullAd   lists of formats (comma separated):
//       showing fails; the ad closes on screen but never reports it; a click is recorded while shown;
//       a load answers with neither an ad nor an error
//   N.closeAfter              seconds a full-screen ad stays before it closes itself (default 5;
//                             0: only its close button closes it)
//   N.paidValue               the paid event's value in micros (default 1000)
//   N.offThread               deliver the SDK's callbacks on a thread of its own (default false)
//   admob.appStateOnFullScreen  a full-screen ad sends the app to the background and back (default true)
//   gameService.signedIn (default false), gameService.reportsFail, gameService.latency,
//   gameService.offThread
//   android.bridge            whether the platform bridge answers (default false: a desktop has none)
//   android.installed         package identifiers with a launch intent (comma separated)
//   device.memoryMB           the memory the device reports, in MB (the run's device takes it), so a
//                             run of the ad layer's memory gate does not depend on the machine
//   consent.required, consent.formAvailable, consent.updateError, consent.loadError, consent.showError,
//   consent.latency, consent.answerAfter   the consent form (engine/platform/ConsentService.h)
class SimulationScript {
 public:
  // Reads a settings file. False with "<path>:<line>: <fault>" or "<path>: cannot be read (...)".
  bool ReadFile(const std::string& path, std::string* error);
  // One "key=value" (or "key = value") setting; `place` names where it came from in the error.
  bool Set(const std::string& setting, const std::string& place, std::string* error);

  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  double Number(const std::string& key, double fallback) const;
  bool Flag(const std::string& key, bool fallback) const;
  std::string Text(const std::string& key, const std::string& fallback) const;
  std::vector<std::string> List(const std::string& key) const;
  // The more specific key when set, else the general one, else the fallback: Number("admob.fill",
  // "interstitial", 1) reads admob.fill.interstitial, then admob.fill.
  double Number(const std::string& key, const std::string& format, double fallback) const;
  std::string Text(const std::string& key, const std::string& format, const std::string& fallback) const;

  // Every setting as "key=value" lines in key order (recordings keep it, so a replay scripts the same).
  std::string Serialise() const;
  bool Deserialise(const std::string& text, std::string* error);
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace engine
