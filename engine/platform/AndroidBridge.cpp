/*
 * Answers package queries from a set of ids seeded by the script, behind a switch that decides
 * whether a query gets an answer at all.
 */
#include "engine/platform/AndroidBridge.h"

#include "engine/platform/SimulatedPlatform.h"

namespace engine {

AndroidBridge::AndroidBridge(SimulatedPlatform& platform) {
  available_ = platform.script().Flag("android.bridge", false);
  for (const std::string& id : platform.script().List("android.installed")) installed_.insert(id);
}

AndroidBridge* AndroidBridge::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->android() : nullptr;
}

// Availability is checked before the set, so an id marked installed still yields nullopt while the
// bridge is off. `failure` may be null.
std::optional<bool> AndroidBridge::HasLaunchIntent(const std::string& packageId, std::string* failure) const {
  if (!available_) {
    if (failure) *failure = "no Android platform bridge on this device";
    return std::nullopt;
  }
  return installed_.count(packageId) != 0;
}

void AndroidBridge::SetInstalled(const std::string& packageId, bool installed) {
  if (installed)
    installed_.insert(packageId);
  else
    installed_.erase(packageId);
}

}  // namespace engine
