#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase : int { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;  // 0 is the mouse; device fingers count from 1
  Vector2 position;  // pixels, origin bottom left
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  bool operator==(const Touch&) const = default;
};

// Dead zone already applied; sticks are -1..1 with +y up, triggers 0..1.
struct GamepadState {
  bool connected = false;
  Vector2 leftStick;
  Vector2 rightStick;
  float leftTrigger = 0;
  float rightTrigger = 0;
  bool operator==(const GamepadState&) const = default;
};

// Everything the devices said in one frame. The game reads input only through this, so a run is
// fully described by its records and frame times.
struct InputRecord {
  std::vector<KeyCode> keys;                        // held, ascending; mouse and gamepad buttons too
  std::vector<std::pair<std::string, float>> axes;  // set directly by a script, by ascending name
  Vector2 mousePosition;
  Vector2 mouseScroll;
  std::vector<Touch> touches;  // ascending finger id
  bool hasSensor = false;
  Vector3 acceleration;  // the sensor's, in g; meaningful when hasSensor
  GamepadState gamepad;
  bool focused = true;
  bool operator==(const InputRecord&) const = default;
};

// One line of text that reads back to an equal record (floats in shortest round-trip form).
std::string FormatRecord(const InputRecord& record);
// False with a message for text FormatRecord did not write, such as keys, axis names or finger ids out of
// their ascending order or repeated (a record that Input would read wrongly) and numbers that are not finite.
bool ParseRecord(std::string_view text, InputRecord* record, std::string* error);

}  // namespace engine
