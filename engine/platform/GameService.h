#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SimulatedPlatform;

// The platform's game service (achievements and leaderboards), simulated: signed in or not as the
// script says (nothing in the game signs the player in), reports answered after the scripted latency.
class GameService {
 public:
  explicit GameService(SimulatedPlatform& platform);
  static GameService* current();

  bool IsSignedIn() const { return signedIn_; }
  void SetSignedIn(bool signedIn) { signedIn_ = signedIn; }
  // Progress 0..100 of an achievement; `done` receives whether the service took it.
  void ReportProgress(const std::string& achievementId, double progress, std::function<void(bool)> done);
  // A score to a leaderboard; `done` as above.
  void ReportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done);

  struct Report {
    enum class Kind { Progress, Score } kind;
    std::string id;
    double value;
    bool accepted;
  };
  // Every report the service took or refused, in order.
  const std::vector<Report>& reports() const { return reports_; }

 private:
  void Answer(Report report, std::function<void(bool)> done);
  SimulatedPlatform& platform_;
  std::vector<Report> reports_;
  bool signedIn_ = false;
};

}  // namespace engine
