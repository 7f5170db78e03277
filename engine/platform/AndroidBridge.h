#pragma once
#include <optional>
#include <set>
#include <string>

namespace engine {

class SimulatedPlatform;

// The engine's bridge to the Android platform, simulated. A desktop has no bridge: every call fails
// (callers count a failure as "not installed"), unless the script gives one.
class AndroidBridge {
 public:
  explicit AndroidBridge(SimulatedPlatform& platform);
  static AndroidBridge* current();

  bool available() const { return available_; }
  // The player activity's package manager asked for a launch intent of `packageId`: true when it gave
  // one (the game is installed), false when it gave none; nothing, with `failure` set, when the
  // bridge call failed.
  std::optional<bool> HasLaunchIntent(const std::string& packageId, std::string* failure) const;

  void SetAvailable(bool available) { available_ = available; }
  void SetInstalled(const std::string& packageId, bool installed);

 private:
  std::set<std::string> installed_;
  bool available_ = false;
};

}  // namespace engine
