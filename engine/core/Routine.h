#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// A long-running operation a routine can wait for (a scene load, a web request).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// Kept small: it lives in every routine's frame, and a frame with many routines reads them all.
struct RoutineWait {
  enum class Kind : uint8_t { NextFrame, GameTime, RealTime, Condition };
  Kind kind = Kind::NextFrame;
  double until = 0;
  std::unique_ptr<std::function<bool()>> condition;
};

// A resumable routine: a coroutine returning Routine. Start it with Component::StartCoroutine, or
// await it from another routine (`co_await Child();`), in which case it runs at once until its first
// wait and the caller continues when it ends. Keep each co_await in a statement of its own, write no
// lambda inside it, and take parameters by value: a routine outlives the expression that started it.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> child;   // the routine this one awaits, if any
    std::coroutine_handle<promise_type> parent;  // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of their own, so routines started one after another lie side by side and
    // a frame that resumes them all reads memory in order instead of all over the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  struct ChildAwaiter;
  friend ChildAwaiter operator co_await(Routine&& r);

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaiting a child: it runs at once; if it ends without waiting, the caller goes on without suspending,
// so a long chain of such awaits never deepens the stack.
struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() {
    if (!child.handle()) return true;
    child.handle().resume();
    return child.handle().done();
  }
  void await_suspend(Handle parent) {
    parent.promise().child = child.handle();
    child.handle().promise().parent = parent;
  }
  void await_resume() {}
};

inline Routine::ChildAwaiter operator co_await(Routine&& r) { return Routine::ChildAwaiter{std::move(r)}; }

// Handle to a started routine; empty when the routine could not start.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    RoutineWait& w = h.promise().wait;
    w.kind = wait.kind;
    w.until = wait.until;
    if (wait.condition || w.condition) w.condition = std::move(wait.condition);
  }
  void await_resume() const noexcept {}
};
double GameTimeNow();
double RealTimeNow();
}  // namespace detail

// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}}}; }
// Resumes in the first frame whose game time has advanced by `seconds` (stops while paused).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  return {{RoutineWait::Kind::GameTime, detail::GameTimeNow() + seconds, {}}};
}
// Same in real time, unaffected by the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {{RoutineWait::Kind::RealTime, detail::RealTimeNow() + seconds, {}}};
}
// Checked once per frame from the next frame on. g++ 12 miscompiles a lambda written inside a co_await
// expression, so name the wait first:
//   auto loaded = WaitUntil([op] { return op->isDone(); });
//   co_await loaded;
template <typename F>
detail::WaitAwaiter WaitUntil(F&& condition) {
  return {
      {RoutineWait::Kind::Condition, 0, std::make_unique<std::function<bool()>>(std::forward<F>(condition))}};
}
template <typename F>
detail::WaitAwaiter WaitWhile(F&& condition) {
  return WaitUntil([c = std::function<bool()>(std::forward<F>(condition))] { return !c(); });
}
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> op) {
  return WaitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

}  // namespace engine
