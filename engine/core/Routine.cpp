#include "engine/core/Routine.h"

#include <cstddef>
#include <exception>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Size classes of 16 bytes up to 1 KiB; larger frames go to the heap. Each thread keeps its own free
// lists, so no lock is taken; the chunks are never handed back, so a frame freed on another thread than
// the one that made it stays valid memory in that thread's lists.
constexpr std::size_t kFrameGrain = 16;
constexpr std::size_t kFrameClasses = 64;
constexpr std::size_t kFrameChunk = 64 * 1024;

struct FreeFrame {
  FreeFrame* next;
};
struct FramePool {
  FreeFrame* free[kFrameClasses];
  char* chunk;
  std::size_t left;
};
constinit thread_local FramePool framePool{};

// Under AddressSanitizer (gcc's macro, clang's feature) each frame is an allocation of its own, so that
// the sanitizer sees a frame used after it ended.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
  if (!kPoolFrames || cls >= kFrameClasses) return ::operator new(size);
  FramePool& pool = framePool;
  if (FreeFrame* f = pool.free[cls]) {
    pool.free[cls] = f->next;
    return f;
  }
  const std::size_t bytes = cls * kFrameGrain;
  if (pool.left < bytes) {
    pool.chunk = static_cast<char*>(::operator new(kFrameChunk));
    pool.left = kFrameChunk;
  }
  void* frame = pool.chunk;
  pool.chunk += bytes;
  pool.left -= bytes;
  return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t cls = (size + kFrameGrain - 1) / kFrameGrain;
  if (!kPoolFrames || cls >= kFrameClasses) return ::operator delete(frame);
  FramePool& pool = framePool;
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = pool.free[cls];
  pool.free[cls] = f;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("routine stopped by an exception: ", e.what());
  } catch (...) {
    Log::Error("routine stopped by an exception");
  }
}

namespace detail {
double GameTimeNow() { return Time::time(); }
double RealTimeNow() { return Time::realtimeSinceStartup(); }
}  // namespace detail

}  // namespace engine
