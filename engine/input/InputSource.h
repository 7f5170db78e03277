#pragma once
#include "engine/input/InputRecord.h"

namespace engine {

// Where a frame's input comes from: devices, a script, a recording.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The record of the frame that starts at `clockSeconds` of the frame clock (real time since start).
  virtual InputRecord Next(double clockSeconds) = 0;
};

// No devices: every frame is an empty record.
class NullInputSource : public InputSource {
 public:
  InputRecord Next(double) override { return InputRecord(); }
};

}  // namespace engine
