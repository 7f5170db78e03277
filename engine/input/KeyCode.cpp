/*
 * Translates between key codes and lower-case names. Both directions take letters and digits as
 * their own character codes, then search kNamed, then compute function, mouse and joystick names
 * as an offset from the first code of their block. The table and the ranges agree, so a non-empty
 * result of KeyName reads back through KeyFromName to the same code; a new key has to keep that
 * true.
 */
#include "engine/input/KeyCode.h"

#include <charconv>
#include <utility>

namespace engine {
namespace {

constexpr std::pair<const char*, KeyCode> kNamed[] = {
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"delete", KeyCode::Delete},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"right", KeyCode::RightArrow},
    {"left", KeyCode::LeftArrow},
    {"rightshift", KeyCode::RightShift},
    {"leftshift", KeyCode::LeftShift},
    {"rightcontrol", KeyCode::RightControl},
    {"leftcontrol", KeyCode::LeftControl},
    {"rightalt", KeyCode::RightAlt},
    {"leftalt", KeyCode::LeftAlt},
};

// Parses "<prefix><n>" with n in [0, count).
bool Numbered(std::string_view name, std::string_view prefix, int count, int* n) {
  if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return false;
  const char* b = name.data() + prefix.size();
  const char* e = name.data() + name.size();
  auto [p, ec] = std::from_chars(b, e, *n);
  // p == e refuses trailing text, so "f5x" is not taken for "f5".
  return ec == std::errc() && p == e && *n >= 0 && *n < count;
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    // Settled before the numbered names, so "f" alone is the letter key.
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
  }
  for (auto& [n, k] : kNamed)
    if (name == n) return k;
  int n = 0;
  // A count of 13 admits 0 to 12 and n > 0 then drops "f0". "f5" gives 282 + 5 - 1 = 286, the code
  // of F5.
  if (Numbered(name, "f", 13, &n) && n > 0)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  if (Numbered(name, "mouse", 5, &n)) return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + n);
  if (Numbered(name, "joystick", 20, &n)) return JoystickButton(n);
  return KeyCode::None;
}

std::string KeyName(KeyCode key) {
  int k = static_cast<int>(key);
  if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9')) return std::string(1, static_cast<char>(k));
  for (auto& [n, code] : kNamed)
    if (code == key) return n;
  if (k >= static_cast<int>(KeyCode::F1) && k <= static_cast<int>(KeyCode::F12))
    return "f" + std::to_string(k - static_cast<int>(KeyCode::F1) + 1);
  if (k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse4))
    return "mouse" + std::to_string(k - static_cast<int>(KeyCode::Mouse0));
  if (k >= static_cast<int>(KeyCode::JoystickButton0) && k <= static_cast<int>(KeyCode::JoystickButton19))
    return "joystick" + std::to_string(k - static_cast<int>(KeyCode::JoystickButton0));
  return "";
}

}  // namespace engine
