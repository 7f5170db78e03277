/*
 * Keeps reminders in a pending list until the platform's Poll passes their due time, then moves
 * them to the fired list and shows each as a toast.
 */
#include "engine/platform/NotificationService.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/SimulatedPlatform.h"

namespace engine {

NotificationService::NotificationService(SimulatedPlatform& platform) : platform_(platform) {}

NotificationService* NotificationService::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->notifications() : nullptr;
}

void NotificationService::Initialize(bool cancelPending) {
  initialized_ = true;
  if (cancelPending) pending_.clear();
}

int NotificationService::Schedule(const std::string& title, const std::string& text, double delaySeconds) {
  // Ids start at 1. A negative delay counts as zero: at clock 10 with delay -5, due is 10 and
  // Poll(10) fires it.
  Notification n{++nextId_, title, text, platform_.now() + std::max(0.0, delaySeconds)};
  pending_.push_back(n);
  Log::Info("notification scheduled: \"", title, "\" \"", text, "\" in ", delaySeconds, " s");
  return n.id;
}

void NotificationService::Poll(double now) {
  // Walks in scheduling order, so of two due together the one scheduled first fires first, even if
  // its due time is later.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    // Copied because erase destroys the element; erase also returns the next position, so the loop
    // advances only when skipping.
    Notification n = *it;
    it = pending_.erase(it);
    fired_.push_back(n);
    Log::Info("notification: \"", n.title, "\" \"", n.text, "\"");
    SimulatedPlatform::VisibleAd toast;
    toast.network = "Notification";
    toast.format = "notification";
    toast.unit = n.text;
    toast.width = 360;
    toast.height = 64;
    const uint64_t id = platform_.ShowOnScreen(toast, ScreenSpot::Top, {}, {});
    platform_.Schedule(4.0, false, [this, id] { platform_.HideFromScreen(id); });
  }
}

}  // namespace engine
