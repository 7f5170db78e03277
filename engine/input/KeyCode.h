#pragma once
#include <string>
#include <string_view>

namespace engine {

// Keys, mouse buttons and gamepad buttons share one code space, so one set of held codes per frame
// describes every button of every device.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift,
  RightControl,
  LeftControl,
  RightAlt,
  LeftAlt,
  Mouse0 = 323,  // left
  Mouse1,        // right
  Mouse2,        // middle
  Mouse3,
  Mouse4,
  // Gamepad buttons in SDL game-controller order: A, B, X, Y, Back, Guide, Start, left stick,
  // right stick, left shoulder, right shoulder, d-pad up, down, left, right.
  JoystickButton0 = 330,
  JoystickButton19 = 349,
};

inline KeyCode JoystickButton(int index) {
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + index);
}

// Lower-case names used by scripts and recordings: "a", "1", "space", "up", "leftshift", "f5",
// "mouse0", "joystick3". Unknown names give KeyCode::None; codes without a name give "".
KeyCode KeyFromName(std::string_view name);
std::string KeyName(KeyCode key);

}  // namespace engine
