#pragma once
#include <string>
#include <vector>

namespace engine {

class SimulatedPlatform;

// The local-notification package, simulated: scheduled reminders fire on the platform's real-time clock;
// one that fires while the game runs shows as a toast strip at the top for a few seconds and is logged.
class NotificationService {
 public:
  struct Notification {
    int id = 0;
    std::string title, text;
    double due = 0;  // platform clock, seconds
  };

  explicit NotificationService(SimulatedPlatform& platform);
  static NotificationService* current();

  // The package's initialisation; with the flag set every pending notification is cancelled.
  void Initialize(bool cancelPending);
  // No icons and no custom data: this game sets none.
  int Schedule(const std::string& title, const std::string& text, double delaySeconds);

  bool initialized() const { return initialized_; }
  const std::vector<Notification>& pending() const { return pending_; }
  const std::vector<Notification>& fired() const { return fired_; }

  // Fires what is due by `now` (the platform's turn).
  void Poll(double now);

 private:
  SimulatedPlatform& platform_;
  std::vector<Notification> pending_, fired_;
  bool initialized_ = false;
  int nextId_ = 0;
};

}  // namespace engine
