/*
 * Keeps a list of running jobs as pairs of callbacks, which Idle polls and prunes and WaitAll
 * blocks on and empties.
 */
#include "engine/core/LoadWork.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
struct Pending {
  std::function<bool()> ready;
  std::function<void()> wait;
};
std::vector<Pending>& Running() {
  static std::vector<Pending> running;
  return running;
}
}  // namespace

void LoadWork::Track(std::function<bool()> ready, std::function<void()> wait) {
  Running().push_back({std::move(ready), std::move(wait)});
}

bool LoadWork::Idle() {
  std::erase_if(Running(), [](const Pending& p) { return p.ready(); });
  return Running().empty();
}

void LoadWork::WaitAll() {
  // Waiting does not rethrow a job's exception; that surfaces when the future's result is fetched.
  for (const Pending& p : Running()) p.wait();
  Running().clear();
}

}  // namespace engine
