/*
 * Turns a text script into timed input events and plays them back frame by frame. Parse hands the
 * words after a line's time to the parser of their event kind, which returns a fault or builds a
 * closure holding checked values. Faults therefore come out before the first frame, and one faulty
 * line refuses the whole script. Next runs the closures whose time has come on a collector that
 * lives as long as the source, then takes a record from it. Its cursor moves forward only, so it
 * expects a clock that does not run backwards.
 */
#include "engine/input/ScriptSource.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/FileBytes.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// The whole word must be a number: "0.5x" fails because parsing stops before its end. The finite
// test refuses inf and nan, which from_chars accepts.
bool Float(const std::string& s, float* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(*v);
}

// A name's place in the table is its button number, so dpup is 11. The order is that of SDL's
// controller buttons, which keeps scripted and live presses on the same JoystickButton keys.
int PadButton(const std::string& name) {
  static const char* const kNames[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "leftstick",
                                       "rightstick",
                                       "leftshoulder",
                                       "rightshoulder",
                                       "dpup",
                                       "dpdown",
                                       "dpleft",
                                       "dpright"};
  for (int i = 0; i < 15; ++i)
    if (name == kNames[i]) return i;
  // Buttons past the named 15 can be given by number alone, up to 19; n stays -1 when the word is
  // no number.
  int n = -1;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  return ec == std::errc() && p == name.data() + name.size() && n >= 0 && n < 20 ? n : -1;
}

using Apply = std::function<void(InputCollector&)>;

// down|up|tap of one key.
bool KeyAction(const std::string& action, KeyCode key, Apply* out) {
  if (action == "down")
    *out = [key](InputCollector& c) { c.KeyDown(key); };
  else if (action == "up")
    *out = [key](InputCollector& c) { c.KeyUp(key); };
  else if (action == "tap")
    *out = [key](InputCollector& c) {
      // Both changes reach the collector before the next Take, and the press must come first: the
      // other order would end with the key held.
      c.KeyDown(key);
      c.KeyUp(key);
    };
  else
    return false;
  return true;
}

// Each parser takes a line's words after the time (the event kind first) and returns a fault or "".
using Words = std::vector<std::string>;

std::string ParseKey(const Words& w, Apply* out) {
  if (w.size() != 3) return "key takes a name and down, up or tap";
  KeyCode key = KeyFromName(w[1]);
  if (key == KeyCode::None) return "unknown key \"" + w[1] + "\"";
  return KeyAction(w[2], key, out) ? "" : "key takes down, up or tap, not \"" + w[2] + "\"";
}

std::string ParseButton(const Words& w, Apply* out) {
  if (w.size() != 3) return "button takes a name and down, up or tap";
  // A script presses one key per button, the first in its list; a null list means the name is
  // unknown.
  const KeyCode* keys = Input::ButtonKeys(w[1]);
  if (!keys) return "unknown button \"" + w[1] + "\"";
  return KeyAction(w[2], keys[0], out) ? "" : "button takes down, up or tap, not \"" + w[2] + "\"";
}

// Axis names may hold spaces: every word between the kind and the value.
std::string ParseAxis(const Words& w, Apply* out) {
  size_t n = w.size();
  if (n < 3) return "axis takes a name and a value or off";
  std::string name = w[1];
  // "axis Mouse X 0.5" has four words: the name becomes "Mouse X" and the last word is the value.
  // Runs of spaces in a name shrink to one, since the line was split at white space.
  for (size_t i = 2; i + 1 < n; ++i) name += " " + w[i];
  if (w[n - 1] == "off") {
    *out = [name](InputCollector& c) { c.ClearAxis(name); };
    return "";
  }
  float a = 0;
  if (!Float(w[n - 1], &a)) return "bad axis value \"" + w[n - 1] + "\"";
  *out = [name, a](InputCollector& c) { c.SetAxis(name, a); };
  return "";
}

// pointer move|scroll X Y
std::string PointerMotion(const Words& w, Apply* out) {
  float a = 0, b = 0;
  if (!Float(w[2], &a) || !Float(w[3], &b)) return "bad pointer coordinates";
  Vector2 v(a, b);
  if (w[1] == "move")
    *out = [v](InputCollector& c) { c.PointerMove(v); };
  else
    *out = [v](InputCollector& c) { c.Scroll(v); };
  return "";
}

// pointer down|up|tap [BUTTON]
std::string PointerPress(const Words& w, Apply* out) {
  size_t n = w.size();
  // Without a button word the press is the left button's. The length test is needed beside the
  // range test: "12" would pass as 1 by its first character.
  int button = n == 3 ? w[2][0] - '0' : 0;
  if (n == 3 && (button < 0 || button > 4 || w[2].size() != 1)) return "pointer buttons are 0 to 4";
  std::string action = w[1];
  *out = [button, action](InputCollector& c) {
    // A tap passes both tests and so presses, then releases; down passes the first alone and up
    // the second.
    if (action != "up") c.PointerButton(button, true);
    if (action != "down") c.PointerButton(button, false);
  };
  return "";
}

std::string ParsePointer(const Words& w, Apply* out) {
  size_t n = w.size();
  // The word count is settled here because the helpers index the words without checking.
  if (n == 4 && (w[1] == "move" || w[1] == "scroll")) return PointerMotion(w, out);
  if ((n == 2 || n == 3) && (w[1] == "down" || w[1] == "up" || w[1] == "tap")) return PointerPress(w, out);
  return "pointer takes move X Y, scroll DX DY, or down, up or tap [BUTTON]";
}

std::string ParseTouch(const Words& w, Apply* out) {
  size_t n = w.size();
  int finger = -1;
  if (n < 3 || std::from_chars(w[2].data(), w[2].data() + w[2].size(), finger).ec != std::errc() ||
      finger < 1)
    return "touch takes an action and a finger number from 1";
  if ((w[1] == "down" || w[1] == "move") && n == 5) {
    float a = 0, b = 0;
    if (!Float(w[3], &a) || !Float(w[4], &b)) return "bad touch coordinates";
    Vector2 v(a, b);
    if (w[1] == "down")
      *out = [finger, v](InputCollector& c) { c.TouchDown(finger, v); };
    else
      *out = [finger, v](InputCollector& c) { c.TouchMove(finger, v); };
    return "";
  }
  if ((w[1] == "up" || w[1] == "cancel") && n == 3) {
    bool cancel = w[1] == "cancel";
    *out = [finger, cancel](InputCollector& c) { c.TouchUp(finger, cancel); };
    return "";
  }
  return "touch takes down|move FINGER X Y or up|cancel FINGER";
}

std::string ParseAccel(const Words& w, Apply* out) {
  size_t n = w.size();
  if (n == 2 && w[1] == "off") {
    *out = [](InputCollector& c) { c.ClearSensor(); };
    return "";
  }
  float a = 0, b = 0, z = 0;
  if (n != 4 || !Float(w[1], &a) || !Float(w[2], &b) || !Float(w[3], &z)) return "accel takes X Y Z or off";
  Vector3 v(a, b, z);
  *out = [v](InputCollector& c) { c.SetSensor(v); };
  return "";
}

// gamepad connect|disconnect; disconnecting releases its buttons.
std::string GamepadConnection(const Words& w, Apply* out) {
  bool on = w[1] == "connect";
  *out = [on](InputCollector& c) {
    // Connecting keeps the stick and trigger values already set; disconnecting starts from a blank
    // state. Pad buttons are held as keys, outside GamepadState, so they need a release of their
    // own.
    GamepadState g = on ? c.gamepad() : GamepadState();
    g.connected = on;
    c.SetGamepad(g);
    if (!on)
      for (int i = 0; i < 20; ++i) c.KeyUp(JoystickButton(i));
  };
  return "";
}

// gamepad left|right X Y, gamepad triggers L R
std::string GamepadValues(const Words& w, Apply* out) {
  float a = 0, b = 0;
  if (!Float(w[2], &a) || !Float(w[3], &b)) return "bad gamepad values";
  std::string part = w[1];
  *out = [part, a, b](InputCollector& c) {
    // The state is read when the event runs, not when the line is parsed, so "gamepad left" keeps
    // the right stick and triggers that earlier events set.
    GamepadState g = c.gamepad();
    g.connected = true;
    if (part == "left")
      g.leftStick = Vector2(a, b);
    else if (part == "right")
      g.rightStick = Vector2(a, b);
    else
      g.leftTrigger = a, g.rightTrigger = b;
    c.SetGamepad(g);
  };
  return "";
}

// gamepad button NAME down|up|tap
std::string GamepadPress(const Words& w, Apply* out) {
  int button = PadButton(w[2]);
  if (button < 0) return "unknown gamepad button \"" + w[2] + "\"";
  Apply key;
  if (!KeyAction(w[3], JoystickButton(button), &key)) return "gamepad button takes down, up or tap";
  *out = [key](InputCollector& c) {
    GamepadState g = c.gamepad();
    g.connected = true;
    c.SetGamepad(g);
    key(c);
  };
  return "";
}

std::string ParseGamepad(const Words& w, Apply* out) {
  size_t n = w.size();
  if (n == 2 && (w[1] == "connect" || w[1] == "disconnect")) return GamepadConnection(w, out);
  if (n == 4 && (w[1] == "left" || w[1] == "right" || w[1] == "triggers")) return GamepadValues(w, out);
  if (n == 4 && w[1] == "button") return GamepadPress(w, out);
  return "gamepad takes connect, disconnect, left|right X Y, triggers L R or button NAME ACTION";
}

std::string ParseFocus(const Words& w, Apply* out) {
  if (w.size() == 2 && w[1] == "lost")
    *out = [](InputCollector& c) { c.FocusLost(); };
  else if (w.size() == 2 && w[1] == "gained")
    *out = [](InputCollector& c) { c.FocusGained(); };
  else
    return "focus takes lost or gained";
  return "";
}

struct EventKind {
  const char* name;
  std::string (*parse)(const Words&, Apply*);
};

constexpr EventKind kEventKinds[] = {
    {"key", ParseKey},     {"button", ParseButton}, {"axis", ParseAxis},       {"pointer", ParsePointer},
    {"touch", ParseTouch}, {"accel", ParseAccel},   {"gamepad", ParseGamepad}, {"focus", ParseFocus},
};

// Builds the event of one line's words (after the time); returns a fault or "".
std::string ParseEvent(const Words& w, Apply* out) {
  for (const EventKind& kind : kEventKinds)
    if (w[0] == kind.name) return kind.parse(w, out);
  return "unknown event \"" + w[0] + "\"";
}

}  // namespace

std::unique_ptr<ScriptSource> ScriptSource::Parse(const std::string& text, const std::string& name,
                                                  std::string* error) {
  auto source = std::unique_ptr<ScriptSource>(new ScriptSource);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The cut comes before the split, so a comment may follow an event, and a line with nothing
    // but a comment is skipped yet still counted in the line numbers.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&](const std::string& what) {
      if (error) *error = name + ":" + std::to_string(number) + ": " + what;
      return nullptr;
    };
    double time = 0;
    auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), time);
    // Nan and infinity parse as numbers but are refused here: a nan time would break the strict
    // ordering that the sort needs.
    if (ec != std::errc() || p != w[0].data() + w[0].size() || !(time >= 0) || !std::isfinite(time))
      return fail("a line starts with a time in seconds, not \"" + w[0] + "\"");
    if (w.size() < 2) return fail("no event after the time");
    Apply apply;
    std::string fault = ParseEvent(std::vector<std::string>(w.begin() + 1, w.end()), &apply);
    if (!fault.empty()) return fail(fault);
    source->events_.push_back({time, std::move(apply)});
  }
  // Lines may stand in any time order in the script. The stable sort keeps file order among equal
  // times, which matters when one event undoes another, such as a down and an up at the same
  // second.
  std::stable_sort(source->events_.begin(), source->events_.end(),
                   [](const Event& x, const Event& y) { return x.time < y.time; });
  return source;
}

std::unique_ptr<ScriptSource> ScriptSource::Load(const std::string& path, std::string* error) {
  std::string text, reason;
  if (!ReadFileBytes(path, &text, &reason)) {
    if (error) *error = "cannot read " + path + ": " + reason;
    return nullptr;
  }
  return Parse(text, path, error);
}

// The small allowance covers rounding in a clock summed from frame times: ten frames of 0.1 add up
// to 0.9999999999999999, and without it an event at 1 would slip to the next frame. Several events
// can fall in one frame; they all run before the record is taken.
InputRecord ScriptSource::Next(double clockSeconds) {
  while (next_ < events_.size() && events_[next_].time <= clockSeconds + 1e-9)
    events_[next_++].apply(collector_);
  return collector_.Take();
}

}  // namespace engine
