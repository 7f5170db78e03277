#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "engine/core/Routine.h"

namespace engine {

// Work kept off the main thread (decoding a downloaded picture, writing a cache file). The function
// runs on a thread of its own and must touch no engine state; the main thread reads the result once
// isDone() says so:
//   auto decode = BackgroundJob<Image>::Start([bytes] { return Decode(bytes); });
//   auto decoded = WaitUntil([decode] { return decode->isDone(); });
//   co_await decoded;
template <typename T>
class BackgroundJob : public AsyncOperation {
 public:
  static std::shared_ptr<BackgroundJob> Start(std::function<T()> work) {
    auto job = std::make_shared<BackgroundJob>();
    job->future_ = std::async(std::launch::async, std::move(work));
    return job;
  }
  bool isDone() const override {
    return future_.valid() && future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Waits for the work (headless runs that must not depend on the machine's speed; tests).
  void Wait() const { future_.wait(); }
  // The work's value; only once done. An exception thrown by the work is thrown here.
  T& result() {
    if (!taken_) value_ = future_.get(), taken_ = true;
    return value_;
  }

 private:
  mutable std::future<T> future_;
  T value_{};
  bool taken_ = false;
};

}  // namespace engine
