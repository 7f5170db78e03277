/*
 * Ties the input source to the engine: Frame holds the exact frame time in frameSeconds_ while the
 * engine runs, and BeginFrame records that time with the source's record before passing the input
 * on.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"
#include "engine/input/StateHash.h"

namespace engine {

InputSystem::InputSystem(Engine& engine, std::unique_ptr<InputSource> source)
    : engine_(engine), source_(source ? std::move(source) : std::make_unique<NullInputSource>()) {
  Input::Reset();
  engine_.AddSystem(this);
}

InputSystem::~InputSystem() {
  engine_.RemoveSystem(this);
  Input::Reset();
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
  source_ = source ? std::move(source) : std::make_unique<NullInputSource>();
}

void InputSystem::Frame(double seconds) {
  frameSeconds_ = seconds;
  engine_.Frame(seconds);
  frameSeconds_ = -1;
  // A loop, since one long frame can cross several seconds: going from 0.9 to 3.1 adds three
  // hashes of the same state.
  while (hashing_ && Time::realtimeSinceStartup() + 1e-9 >= static_cast<double>(hashes_.size() + 1))
    hashes_.push_back(StateHash(engine_));
}

void InputSystem::BeginFrame() {
  double seconds = frameSeconds_ >= 0 ? frameSeconds_ : Time::unscaledDeltaTime();
  InputRecord record = source_->Next(Time::realtimeSinceStartup());
  if (recording_) recording_->push_back({seconds, record});
  Input::Apply(record, static_cast<float>(seconds), blocked && blocked());
}

}  // namespace engine
