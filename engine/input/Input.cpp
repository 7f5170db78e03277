/*
 * Turns each frame's device record into the keys, buttons, axes and touches that game code reads.
 * Apply moves the last filtered record to previous_, passes the new one through Shielded, then
 * updates the smoothed axes and the gamepad-in-use flag. The getters read that state without
 * changing it, and down and up edges come from comparing current_ with previous_. Both are
 * filtered, so a held key that a block takes away shows as a release. A record's keys must be
 * sorted, because lookups use binary search.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

InputRecord Input::current_, Input::previous_, Input::unblocked_;
bool Input::blocked_ = false;
std::vector<KeyCode> Input::keysOff_;
std::vector<int> Input::fingersOff_;
std::vector<std::string> Input::axesOff_;
bool Input::sticksOff_[2] = {false, false}, Input::triggersOff_[2] = {false, false};
float Input::horizontal_ = 0, Input::vertical_ = 0;
bool Input::gamepadInUse_ = false;
float Input::gamepadIdle_ = 0;

namespace {

// In units per second: at 3, a key takes about a third of a second to bring its axis from 0 to 1.
constexpr float kSensitivity = 3.0f;
constexpr float kGravity = 3.0f;
constexpr float kMouseScale = 0.1f;

struct Button {
  const char* name;
  // Room for three keys and the KeyCode::None that ends the list; loops stop at that mark, so it
  // must be there.
  KeyCode keys[4];
};
const Button kButtons[] = {
    {"Jump", {KeyCode::Space, JoystickButton(0), KeyCode::None}},
    {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0, KeyCode::None}},
    {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1, JoystickButton(1), KeyCode::None}},
    {"Fire3", {KeyCode::LeftShift, KeyCode::Mouse2, JoystickButton(2), KeyCode::None}},
    {"Submit", {KeyCode::Return, JoystickButton(0), KeyCode::None}},
    {"Cancel", {KeyCode::Escape, JoystickButton(1), KeyCode::None}},
};

// Keeps the sign, and a tie goes to a: Larger(-1, 1) is -1.
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Null tells an axis missing from the record from one set to 0. The pointer reaches into r.axes,
// so it must not outlive the record.
const float* ScriptAxis(const InputRecord& r, const std::string& name) {
  for (auto& [n, v] : r.axes)
    if (n == name) return &v;
  return nullptr;
}

// Moves like a keyboard axis: towards the target, faster back to zero, snapping on reversal.
float Smooth(float value, float target, float dt) {
  if (target == 0) return Mathf::MoveTowards(value, 0, kGravity * dt);
  // On reversal the old value is dropped first: from 0.6 towards -1 with dt 0.1, the result is
  // -0.3, not 0.3.
  if (value != 0 && Mathf::Sign(value) != Mathf::Sign(target)) value = 0;
  return Mathf::MoveTowards(value, target, kSensitivity * dt);
}

bool Has(const InputRecord& r, KeyCode key) { return std::binary_search(r.keys.begin(), r.keys.end(), key); }

// Opposite directions held together cancel to 0.
float KeyAxis(const InputRecord& r, bool horizontal) {
  if (horizontal)
    return (Has(r, KeyCode::RightArrow) || Has(r, KeyCode::D) ? 1.0f : 0.0f) -
           (Has(r, KeyCode::LeftArrow) || Has(r, KeyCode::A) ? 1.0f : 0.0f);
  return (Has(r, KeyCode::UpArrow) || Has(r, KeyCode::W) ? 1.0f : 0.0f) -
         (Has(r, KeyCode::DownArrow) || Has(r, KeyCode::S) ? 1.0f : 0.0f);
}

// Right 0.8 and left 0.3 give 0.5; equal pulls cancel to 0, and then the stick decides.
float GamepadPedals(const GamepadState& g) {
  float pedals = g.rightTrigger - g.leftTrigger;
  return pedals != 0 ? pedals : g.leftStick.y;
}

}  // namespace

bool Input::Held(const InputRecord& r, KeyCode key) { return Has(r, key); }

float Input::GetAxisRaw(const std::string& name) {
  const InputRecord& r = current_;
  float v = 0;
  if (name == "Horizontal") {
    v = Larger(KeyAxis(r, true), r.gamepad.leftStick.x);
  } else if (name == "Vertical") {
    v = Larger(KeyAxis(r, false), GamepadPedals(r.gamepad));
  } else if (name == "Mouse X") {
    v = (r.mousePosition.x - previous_.mousePosition.x) * kMouseScale;
  } else if (name == "Mouse Y") {
    v = (r.mousePosition.y - previous_.mousePosition.y) * kMouseScale;
  } else if (name == "Mouse ScrollWheel") {
    v = r.mouseScroll.y * kMouseScale;
  }
  // Applies to unknown names too, so an axis that exists only in scripts works; without a script
  // value it reads 0.
  if (const float* s = ScriptAxis(r, name)) v = Larger(v, *s);
  return v;
}

float Input::GetAxis(const std::string& name) {
  const InputRecord& r = current_;
  if (name == "Horizontal" || name == "Vertical") {
    bool h = name == "Horizontal";
    // Only the keyboard part is smoothed; stick, pedals and script values act at once.
    float v = Larger(h ? horizontal_ : vertical_, h ? r.gamepad.leftStick.x : GamepadPedals(r.gamepad));
    if (const float* s = ScriptAxis(r, name)) v = Larger(v, *s);
    return v;
  }
  return GetAxisRaw(name);
}

const KeyCode* Input::ButtonKeys(const std::string& name) {
  for (auto& b : kButtons)
    if (name == b.name) return b.keys;
  return nullptr;
}

bool Input::GetButton(const std::string& name) {
  if (const KeyCode* k = ButtonKeys(name))
    for (; *k != KeyCode::None; ++k)
      if (GetKey(*k)) return true;
  return false;
}

// A button goes down or up as a whole, whichever of its keys did it.
bool Input::ButtonHeld(const std::string& name, bool* before) {
  bool now = false;
  *before = false;
  if (const KeyCode* k = ButtonKeys(name))
    for (; *k != KeyCode::None; ++k) {
      now = now || Held(current_, *k);
      *before = *before || Held(previous_, *k);
    }
  return now;
}

bool Input::GetButtonDown(const std::string& name) {
  bool before;
  // The call on the left fills before, and && runs it first. With Space held, adding the gamepad's
  // Jump key gives no second press, as before is already true.
  return ButtonHeld(name, &before) && !before;
}

bool Input::GetButtonUp(const std::string& name) {
  bool before;
  return !ButtonHeld(name, &before) && before;
}

bool Input::GetKey(KeyCode key) { return Held(current_, key); }
bool Input::GetKeyDown(KeyCode key) { return Held(current_, key) && !Held(previous_, key); }
bool Input::GetKeyUp(KeyCode key) { return !Held(current_, key) && Held(previous_, key); }

// Relies on the mouse key codes following Mouse0 in order; callers keep button within 0..4.
static KeyCode MouseKey(int button) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
bool Input::GetMouseButton(int button) { return button >= 0 && button < 5 && GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button < 5 && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 5 && GetKeyUp(MouseKey(button)); }

Vector3 Input::mousePosition() { return Vector3(current_.mousePosition.x, current_.mousePosition.y, 0); }

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) return Touch();
  return current_.touches[index];
}

Vector3 Input::acceleration() {
  const InputRecord& r = current_;
  if (gamepadInUse_) return Vector3(r.gamepad.leftStick.x, r.gamepad.leftStick.y, -1);
  if (r.hasSensor) return r.acceleration;
  return Vector3(horizontal_, vertical_, -1);  // smoothed key axes stay within -1..1
}

// Each kind of held input follows one pattern: a block notes what is held in an off list or flag,
// a release in the raw record clears it, and what is still noted is hidden. The notes outlast the
// block, which keeps a held key from pressing itself when the block ends.
InputRecord Input::Shielded(const InputRecord& r, bool blocked) {
  bool anyOff = blocked || !keysOff_.empty() || !fingersOff_.empty() || !axesOff_.empty() || sticksOff_[0] ||
                sticksOff_[1] || triggersOff_[0] || triggersOff_[1];
  if (!anyOff) return r;
  InputRecord out = r;

  // What a block holds off stays off until the device lets go of it.
  if (blocked) keysOff_ = r.keys;
  std::erase_if(keysOff_, [&](KeyCode k) { return !Has(r, k); });
  // keysOff_ is copied from the sorted keys and erasing keeps the order, so binary search works on
  // it.
  std::erase_if(out.keys, [&](KeyCode k) { return std::binary_search(keysOff_.begin(), keysOff_.end(), k); });

  auto isOff = [&](int id) {
    return std::find(fingersOff_.begin(), fingersOff_.end(), id) != fingersOff_.end();
  };
  if (blocked)
    for (const Touch& t : r.touches)
      if (!isOff(t.fingerId)) fingersOff_.push_back(t.fingerId);
  out.touches.clear();
  // previous_ holds what the game saw last frame, so Canceled goes out once: a frame later that
  // phase is found there and nothing is added. A finger that first landed during the block is not
  // there and stays unseen.
  for (const Touch& t : r.touches) {
    if (!isOff(t.fingerId)) {
      out.touches.push_back(t);
      continue;
    }
    // A finger the game was following ends for it now, where the game last saw it.
    for (const Touch& seen : previous_.touches)
      if (seen.fingerId == t.fingerId && seen.phase != TouchPhase::Ended &&
          seen.phase != TouchPhase::Canceled)
        out.touches.push_back({t.fingerId, seen.position, {}, TouchPhase::Canceled});
  }
  // Runs after the touches are copied, so the frame in which a held-off finger lifts is still
  // hidden; done earlier, its Ended would reach the game.
  std::erase_if(fingersOff_, [&](int id) {
    for (const Touch& t : r.touches)
      if (t.fingerId == id) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    return true;
  });

  if (blocked)
    for (auto& [name, value] : r.axes)
      if (value != 0 && std::find(axesOff_.begin(), axesOff_.end(), name) == axesOff_.end())
        axesOff_.push_back(name);
  // An axis counts as released once it is 0 or gone from the record.
  std::erase_if(axesOff_, [&](const std::string& name) {
    const float* v = ScriptAxis(r, name);
    return !v || *v == 0;
  });
  std::erase_if(out.axes, [&](const auto& a) {
    return std::find(axesOff_.begin(), axesOff_.end(), a.first) != axesOff_.end();
  });

  // Sticks and triggers: off until back at rest (the dead zone already gives exact zeros).
  const GamepadState& g = r.gamepad;
  Vector2* sticks[2] = {&out.gamepad.leftStick, &out.gamepad.rightStick};
  float* triggers[2] = {&out.gamepad.leftTrigger, &out.gamepad.rightTrigger};
  const Vector2 stickIn[2] = {g.leftStick, g.rightStick};
  const float triggerIn[2] = {g.leftTrigger, g.rightTrigger};
  for (int i = 0; i < 2; ++i) {
    // A stick held at 0.4 through a block stays off afterwards; one frame at rest clears the flag,
    // and the next push gets through.
    sticksOff_[i] = stickIn[i] != Vector2() && (sticksOff_[i] || blocked);
    triggersOff_[i] = triggerIn[i] != 0 && (triggersOff_[i] || blocked);
    if (sticksOff_[i]) *sticks[i] = Vector2();
    if (triggersOff_[i]) *triggers[i] = 0;
  }

  // These have no release to wait for, so they are hidden only while the block lasts.
  if (blocked) {
    out.mouseScroll = Vector2();
    out.acceleration = Vector3(0, 0, -1);  // the device read as lying flat: no tilt steering
  }
  return out;
}

void Input::Apply(const InputRecord& record, float seconds, bool blocked) {
  // Must come before Shielded, which searches previous_ for the touches the game last saw.
  previous_ = std::move(current_);
  unblocked_ = record;
  blocked_ = blocked;
  current_ = Shielded(record, blocked);
  const InputRecord& r = current_;
  // Fed from the shielded record, so when a block starts the axes glide back to 0 instead of
  // jumping.
  horizontal_ = Smooth(horizontal_, KeyAxis(r, true), seconds);
  vertical_ = Smooth(vertical_, KeyAxis(r, false), seconds);

  const GamepadState& g = r.gamepad;
  // Also read from the shielded record: a pad used only during a block counts as idle.
  bool touched =
      g.leftStick != Vector2() || g.rightStick != Vector2() || g.leftTrigger != 0 || g.rightTrigger != 0;
  for (int b = 0; b < 20 && !touched; ++b) touched = Held(r, JoystickButton(b));
  if (!g.connected) {
    gamepadInUse_ = false;
  } else if (touched) {
    gamepadInUse_ = true;
    gamepadIdle_ = 0;
  } else if (gamepadInUse_ && (gamepadIdle_ += seconds) >= kGamepadIdleSeconds) {
    gamepadInUse_ = false;
  }
}

// Forgets held-off inputs too, so a key still down in the next record reads as a new press.
void Input::Reset() {
  current_ = previous_ = unblocked_ = InputRecord();
  blocked_ = false;
  keysOff_.clear();
  fingersOff_.clear();
  axesOff_.clear();
  sticksOff_[0] = sticksOff_[1] = triggersOff_[0] = triggersOff_[1] = false;
  horizontal_ = vertical_ = 0;
  gamepadInUse_ = false;
  gamepadIdle_ = 0;
}

}  // namespace engine
