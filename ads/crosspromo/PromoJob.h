#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "engine/core/Routine.h"

namespace ads {

// Work for a thread of its own (parsing, writing, decoding) whose result the main thread polls. The
// thread is detached and holds the job until it ends, so neither side ever joins: a join at the end of
// a job waits for the worker to be scheduled once more, which on a busy machine costs the frame
// milliseconds with nothing to do. The work must touch no engine state.
template <typename T>
class PromoJob : public engine::AsyncOperation {
 public:
  static std::shared_ptr<PromoJob> Start(std::function<T()> work) {
    auto job = std::make_shared<PromoJob>();
    std::thread([job, work = std::move(work)] {
      try {
        job->value_ = work();
      } catch (...) {
        // Only allocation can fail in the work; the default value says nothing came of it.
      }
      job->done_.store(true, std::memory_order_release);
    }).detach();
    return job;
  }
  bool isDone() const override { return done_.load(std::memory_order_acquire); }
  // The work's value; only once done.
  T& result() { return value_; }

 private:
  std::atomic<bool> done_{false};
  T value_{};
};

}  // namespace ads
