#pragma once
#include <cstddef>
#include <functional>
#include <utility>

namespace engine {

// The SDKs' next-frame queue: the one way a callback that arrives on another thread reaches game
// code. Post() may be called from any thread; the simulated platform runs what was posted at the
// start of the next frame, on the main thread, in posting order.
class MainThreadQueue {
 public:
  static void Post(std::function<void()> action);
  // Main thread: runs every action posted before this call; actions they post wait for the next one.
  static void RunPending();
  static size_t pending();
  // The thread that runs the queue; the first to call RunPending() (or MarkMainThread()) claims it.
  static void MarkMainThread();
  static bool OnMainThread();
  // Drops everything queued and forgets the main thread (tests).
  static void Reset();
};

// Wraps a handler so that, called on any thread, it runs on the main thread at the next frame with
// copies of its arguments:
//   ad->OnAdFullScreenContentClosed += OnMainThread<>([this] { LoadAds(); });
template <typename... Args, typename F>
std::function<void(Args...)> OnMainThread(F handler) {
  return [handler = std::move(handler)](Args... args) {
    MainThreadQueue::Post([handler, args...]() mutable { handler(args...); });
  };
}

}  // namespace engine
