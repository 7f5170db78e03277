#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputRecord.h"

namespace engine {

// What game code reads: keys, named buttons and axes, the mouse, touches, device acceleration.
// Everything is derived from the frame's InputRecord (and earlier ones for smoothing and edges).
//
// Axes: "Horizontal" (left/right arrows, A/D, left stick x) and "Vertical" (up/down arrows, W/S,
// gamepad pedals: right trigger minus left trigger, else left stick y); keyboard values move towards
// the pressed direction at 3 units/s, back to 0 at 3 units/s, and snap to 0 on reversing. Also
// "Mouse X", "Mouse Y" (pointer motion) and "Mouse ScrollWheel". A script may set any axis by name.
// Of several devices the one with the largest magnitude wins.
// Buttons: "Jump" (space, gamepad A), "Fire1" (left control, left mouse), "Fire2" (left alt, right
// mouse, gamepad B), "Fire3" (left shift, middle mouse, gamepad X), "Submit" (return, gamepad A),
// "Cancel" (escape, gamepad B).
class Input {
 public:
  static float GetAxis(const std::string& name);
  // Without keyboard smoothing: -1, 0 or 1 from keys.
  static float GetAxisRaw(const std::string& name);
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta() { return current().mouseScroll; }
  static int touchCount() { return static_cast<int>(current().touches.size()); }
  // Out-of-range indices give a default touch.
  static Touch GetTouch(int index);
  // In g, phone flat on its back = (0, 0, -1). From a gamepad in use (left stick), else from the
  // sensor, else from the keyboard axes, so tilt steering works on a desktop.
  static Vector3 acceleration();
  // Connected and touched within the last few seconds.
  static bool gamepadInUse() { return gamepadInUse_; }
  // The buttons of one name (KeyCode::None ends the list); null for an unknown button.
  static const KeyCode* ButtonKeys(const std::string& name);

  static const InputRecord& current() { return current_; }
  // The frame's record as the devices gave it: for the layer that takes the input while the game's is
  // blocked (a full-screen ad and its close button). Equal to current() while nothing is blocked.
  static const InputRecord& unblocked() { return unblocked_; }
  // Whether this frame's input is kept from the game.
  static bool blocked() { return blocked_; }
  // Takes the next frame's record; `seconds` is the unscaled frame time. While `blocked` (something
  // over the game holds the input, as a full-screen ad does on a phone) the game reads nothing pressed:
  // no keys, buttons, touches, script axes, gamepad sticks or triggers, scroll or tilt. What was held
  // when the block began is let go (a touch ends as Canceled) and stays out of the game until the
  // player releases it, so nothing held across the block comes back stuck or presses on its own.
  static void Apply(const InputRecord& record, float seconds, bool blocked = false);
  static void Reset();

  static constexpr float kGamepadIdleSeconds = 5.0f;

 private:
  static bool Held(const InputRecord& r, KeyCode key);
  // Whether any key of the button is held now; `before` says the same of the previous frame.
  static bool ButtonHeld(const std::string& name, bool* before);
  // The record the game reads: `r` less everything held off.
  static InputRecord Shielded(const InputRecord& r, bool blocked);
  static InputRecord current_, previous_, unblocked_;
  static bool blocked_;
  // Held through a block and not yet released: kept from the game.
  static std::vector<KeyCode> keysOff_;
  static std::vector<int> fingersOff_;
  static std::vector<std::string> axesOff_;
  static bool sticksOff_[2], triggersOff_[2];
  static float horizontal_, vertical_;  // smoothed keyboard values
  static bool gamepadInUse_;
  static float gamepadIdle_;
};

}  // namespace engine
