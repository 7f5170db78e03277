/*
 * Holds one process-wide list of actions and the main thread's identity, both behind one mutex.
 * Post appends from whichever thread calls it, and RunPending runs the list on its caller's
 * thread.
 */
#include "engine/platform/MainThreadQueue.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> actions;
  std::thread::id mainThread;
  bool claimed = false;
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
  if (!action) return;
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.actions.push_back(std::move(action));
}

void MainThreadQueue::RunPending() {
  Queue& q = TheQueue();
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(q.mutex);
    if (!q.claimed) q.mainThread = std::this_thread::get_id(), q.claimed = true;
    // Taking the list under the lock and running it after release lets an action call Post without
    // deadlock. If the first of two actions posts a third, two run now and the third next time.
    batch.swap(q.actions);
  }
  for (auto& action : batch) action();
}

size_t MainThreadQueue::pending() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return q.actions.size();
}

void MainThreadQueue::MarkMainThread() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.mainThread = std::this_thread::get_id();
  q.claimed = true;
}

bool MainThreadQueue::OnMainThread() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  // Until a thread claims the role, every caller counts as the main thread.
  return !q.claimed || q.mainThread == std::this_thread::get_id();
}

void MainThreadQueue::Reset() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.actions.clear();
  q.claimed = false;
}

}  // namespace engine
