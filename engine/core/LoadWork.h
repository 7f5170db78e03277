#pragma once
#include <functional>
#include <future>
#include <memory>

namespace engine {

// Work that an object of a loading scene hands to a worker thread once its fields are written
// (decoding a height map, building collision data from it). A scene load completes only when all of it
// is done, so the scene's first frame adopts the results instead of computing them. Main thread only;
// the work itself must touch no engine state.
class LoadWork {
 public:
  template <typename T>
  static std::shared_future<T> Start(std::function<T()> work) {
    std::shared_future<T> result = std::async(std::launch::async, std::move(work)).share();
    Track([result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
          [result] { result.wait(); });
    return result;
  }
  // True when nothing started here is still running.
  static bool Idle();
  static void WaitAll();

 private:
  static void Track(std::function<bool()> ready, std::function<void()> wait);
};

}  // namespace engine
