#pragma once
#include <map>
#include <set>
#include <string>

#include "engine/input/InputRecord.h"

namespace engine {

// Turns device events into one InputRecord per frame. Shared by every live source (SDL, scripts) so
// they agree on the rules:
// - a key or finger pressed and released within one frame is still seen down (or Began) for a frame;
// - the left mouse button is also finger 0, so touch code works with a mouse;
// - losing focus releases every key and button and cancels every finger; keys still held when focus
//   comes back stay up until released and pressed again.
class InputCollector {
 public:
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void SetAxis(const std::string& name, float value) { axes_[name] = value; }
  void ClearAxis(const std::string& name) { axes_.erase(name); }

  void PointerMove(Vector2 position);
  void PointerButton(int button, bool down);  // 0 left, 1 right, 2 middle
  void Scroll(Vector2 delta) { scroll_ = scroll_ + delta; }

  void TouchDown(int fingerId, Vector2 position);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId, bool canceled = false);

  void SetSensor(Vector3 acceleration) {
    hasSensor_ = true;
    acceleration_ = acceleration;
  }
  void ClearSensor() { hasSensor_ = false; }
  void SetGamepad(const GamepadState& state) { gamepad_ = state; }
  const GamepadState& gamepad() const { return gamepad_; }

  void FocusLost();
  // `held`: keys the device still reports down as focus returns.
  void FocusGained(const std::set<KeyCode>& held = {});
  bool focused() const { return focused_; }

  // This frame's record; phases advance and deferred releases apply afterwards.
  InputRecord Take();

 private:
  struct Finger {
    Vector2 position;
    Vector2 reported;   // position in the last record
    bool began = true;  // not yet in a record
    bool up = false;
    bool canceled = false;
  };
  std::set<KeyCode> down_;
  std::set<KeyCode> fresh_;         // went down since the last record
  std::set<KeyCode> releaseLater_;  // released in the frame they went down
  std::set<KeyCode> suppressed_;    // held across a focus change
  std::map<std::string, float> axes_;
  std::map<int, Finger> fingers_;
  Vector2 pointer_;
  Vector2 scroll_;
  bool hasSensor_ = false;
  Vector3 acceleration_;
  GamepadState gamepad_;
  bool focused_ = true;
};

}  // namespace engine
