#pragma once
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// An SDK's event: handlers added with Add (or +=) run in the order added. A simulated SDK may raise
// it on a thread of its own, so the list is guarded and each raise calls a copy taken under the lock
// (a handler may add or remove handlers while it runs).
template <typename... Args>
class SdkEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }
  SdkEvent& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }
  void Remove(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }
  void operator()(Args... args) const {
    std::vector<Entry> copy;
    {
      std::lock_guard lock(mutex_);
      copy = handlers_;
    }
    for (const Entry& e : copy) e.handler(args...);
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> handlers_;
  int lastId_ = 0;
};

}  // namespace engine
