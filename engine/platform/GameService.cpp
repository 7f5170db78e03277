/*
 * Records each progress or score report and answers it later through the platform's schedule. Both
 * public methods build a Report and pass it to Answer, which settles acceptance from the sign-in
 * state and the script.
 */
#include "engine/platform/GameService.h"

#include "engine/platform/SimulatedPlatform.h"

namespace engine {

GameService::GameService(SimulatedPlatform& platform) : platform_(platform) {
  signedIn_ = platform.script().Flag("gameService.signedIn", false);
}

GameService* GameService::current() {
  SimulatedPlatform* p = SimulatedPlatform::current();
  return p ? &p->gameService() : nullptr;
}

void GameService::ReportProgress(const std::string& achievementId, double progress,
                                 std::function<void(bool)> done) {
  // The trailing false is a placeholder that Answer overwrites.
  Answer({Report::Kind::Progress, achievementId, progress, false}, std::move(done));
}

void GameService::ReportScore(int64_t score, const std::string& leaderboardId,
                              std::function<void(bool)> done) {
  // Scores share the double field with progress; whole numbers stay exact up to 2^53.
  Answer({Report::Kind::Score, leaderboardId, static_cast<double>(score), false}, std::move(done));
}

// A report without a signed-in player is refused, as the service would.
void GameService::Answer(Report report, std::function<void(bool)> done) {
  const SimulationScript& s = platform_.script();
  // Decided at the call, so signing in during the latency does not change this answer.
  report.accepted = signedIn_ && !s.Flag("gameService.reportsFail", false);
  reports_.push_back(report);
  bool accepted = report.accepted;
  // When scripted off-thread, `done` runs on the SDK thread and must reach game code through
  // MainThreadQueue.
  platform_.Schedule(s.Number("gameService.latency", 0.3), s.Flag("gameService.offThread", false), {},
                     [done, accepted] {
                       if (done) done(accepted);
                     });
}

}  // namespace engine
