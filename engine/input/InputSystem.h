#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputSource.h"
#include "engine/input/Replay.h"

namespace engine {

// Feeds Input from a source at the start of every frame, and is the one way a run drives its frames
// when it records or checks a replay: Frame() keeps the exact frame time, and, while hashing is on,
// a state hash is taken at the end of each second of the frame clock.
class InputSystem : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine, std::unique_ptr<InputSource> source = nullptr);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void SetSource(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // Appends every frame's time and record to `into` (null stops); recording switches hashing on.
  void Record(std::vector<ReplayFrame>* into) {
    recording_ = into;
    if (into) hashing_ = true;
  }
  // The hash walks the whole tree, so only runs that record or check a replay pay for it. Switch it
  // on before the first frame: the hashes are indexed by second from the start of the clock.
  void CollectHashes(bool on) { hashing_ = on; }

  // One frame of `seconds` real time.
  void Frame(double seconds);
  const std::vector<uint64_t>& secondHashes() const { return hashes_; }

  void BeginFrame() override;

  // Asked at the start of every frame: while it returns true the game reads no input (Input::Apply).
  // It reads state the run itself makes (what is on the screen), so a replay blocks the same frames; the
  // recording keeps what the devices gave.
  std::function<bool()> blocked;

 private:
  Engine& engine_;
  std::unique_ptr<InputSource> source_;
  std::vector<ReplayFrame>* recording_ = nullptr;
  std::vector<uint64_t> hashes_;
  bool hashing_ = false;
  double frameSeconds_ = -1;  // set by Frame(); otherwise the engine's float frame time is used
};

}  // namespace engine
