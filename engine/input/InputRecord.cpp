/*
 * Writes an input record as one line of space-separated fields and reads such a line back.
 * FormatRecord skips empty lists, zero mouse values, an absent sensor or gamepad, and focus while
 * it is held. ParseRecord starts from a default record and fills in the fields it meets, so a
 * skipped field comes back as its default. Each field is split again on its own marks, and a piece
 * that does not parse in full fails the whole line.
 */
#include "engine/input/InputRecord.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

void Num(std::string& out, float v) {
  char buf[32];
  // Without a precision argument to_chars gives the shortest text that reads back to the same
  // float, whatever the locale. It writes no terminator, so r.ptr marks the end.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Nums(std::string& out, std::initializer_list<float> vs) {
  bool first = true;
  for (float v : vs) {
    if (!first) out += ',';
    first = false;
    Num(out, v);
  }
}

// Axis names may hold spaces ("Mouse X"); the line is split on spaces, the fields on ':' and ',', and
// a replay file on line ends, so those, '%' and every other control byte are written as %XX.
std::string Escape(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    // A plain char may be signed; a byte above 0x7f would then be negative, pass the control-byte
    // test and index kHex out of range.
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f || c == '%' || c == ':' || c == ',') {
      // High half first: the space in "Mouse X" is 0x20, so the name becomes "Mouse%20X".
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// False for an escape Escape did not write.
bool Unescape(std::string_view s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    unsigned v = 0;
    if (i + 2 >= s.size()) return false;
    auto [p, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
    // Checking p catches a single good digit: for "%2G" from_chars succeeds but stops after the 2.
    if (ec != std::errc() || p != s.data() + i + 3) return false;
    *out += static_cast<char>(v);
    i += 2;
  }
  return true;
}

// Keeps empty parts and returns at least one part: "1,,2" gives three, "" gives one. Number lists
// rely on this, since ParseNum refuses the empty part. The parts are views into s, so its text
// must outlive them.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

// Records hold finite numbers only; "inf" and "nan" are refused.
template <typename T>
bool ParseNum(std::string_view s, T* v) {
  // from_chars is content with a numeric prefix, so only the end pointer refuses "1x". It also
  // reads "inf" and "nan" as floats, hence the finite test.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(*v)) return false;
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool ParseFloats(std::string_view s, std::initializer_list<float*> outs) {
  auto parts = Split(s, ',');
  if (parts.size() != outs.size()) return false;
  size_t i = 0;
  for (float* o : outs)
    if (!ParseNum(parts[i++], o)) return false;
  return true;
}

}  // namespace

std::string FormatRecord(const InputRecord& r) {
  std::string out;
  auto field = [&](char name) {
    if (!out.empty()) out += ' ';
    out += name;
    out += '=';
  };
  if (!r.keys.empty()) {
    field('k');
    for (size_t i = 0; i < r.keys.size(); ++i)
      out += (i ? "," : "") + std::to_string(static_cast<int>(r.keys[i]));
  }
  if (!r.axes.empty()) {
    field('x');
    for (size_t i = 0; i < r.axes.size(); ++i) {
      if (i) out += ',';
      out += Escape(r.axes[i].first) + ':';
      Num(out, r.axes[i].second);
    }
  }
  if (r.mousePosition != Vector2()) {
    field('m');
    Nums(out, {r.mousePosition.x, r.mousePosition.y});
  }
  if (r.mouseScroll != Vector2()) {
    field('s');
    Nums(out, {r.mouseScroll.x, r.mouseScroll.y});
  }
  if (!r.touches.empty()) {
    field('t');
    for (size_t i = 0; i < r.touches.size(); ++i) {
      const Touch& t = r.touches[i];
      if (i) out += ';';
      // Finger 1 in phase Moved at (10, 20) after a move of (2, 0) is written as 1:1:10,20,2,0.
      out += std::to_string(t.fingerId) + ':' + std::to_string(static_cast<int>(t.phase)) + ':';
      Nums(out, {t.position.x, t.position.y, t.deltaPosition.x, t.deltaPosition.y});
    }
  }
  if (r.hasSensor) {
    field('a');
    Nums(out, {r.acceleration.x, r.acceleration.y, r.acceleration.z});
  }
  if (r.gamepad.connected) {
    field('g');
    const GamepadState& g = r.gamepad;
    Nums(out, {g.leftStick.x, g.leftStick.y, g.rightStick.x, g.rightStick.y, g.leftTrigger, g.rightTrigger});
  }
  if (!r.focused) {
    if (!out.empty()) out += ' ';
    out += "unfocused";
  }
  // A default record still gives a visible word, which ParseRecord skips like an empty token.
  return out.empty() ? "-" : out;
}

bool ParseRecord(std::string_view text, InputRecord* record, std::string* error) {
  // Filled locally and moved out at the end, so a failed parse leaves *record as it was.
  InputRecord r;
  auto fail = [&](std::string_view token) {
    if (error) *error = "bad input record field \"" + std::string(token) + "\"";
    return false;
  };
  for (std::string_view token : Split(text, ' ')) {
    if (token.empty() || token == "-") continue;
    if (token == "unfocused") {
      r.focused = false;
      continue;
    }
    if (token.size() < 2 || token[1] != '=') return fail(token);
    std::string_view v = token.substr(2);
    switch (token[0]) {
      case 'k':
        for (auto part : Split(v, ',')) {
          int code = 0;
          if (!ParseNum(part, &code)) return fail(token);
          // Held keys are a set, written ascending; Input looks them up by binary search.
          if (!r.keys.empty() && static_cast<int>(r.keys.back()) >= code) return fail(token);
          r.keys.push_back(static_cast<KeyCode>(code));
        }
        break;
      case 'x':
        for (auto part : Split(v, ',')) {
          size_t colon = part.rfind(':');
          float value = 0;
          // Order is checked on the unescaped name, as escaping can change it: "a b" sorts before
          // "a!b", but "a%20b" sorts after it.
          std::string name;
          if (colon == std::string_view::npos || !ParseNum(part.substr(colon + 1), &value) ||
              !Unescape(part.substr(0, colon), &name))
            return fail(token);
          // One value per axis name, ascending as the collector keeps them.
          if (!r.axes.empty() && !(r.axes.back().first < name)) return fail(token);
          r.axes.emplace_back(std::move(name), value);
        }
        break;
      case 'm':
        if (!ParseFloats(v, {&r.mousePosition.x, &r.mousePosition.y})) return fail(token);
        break;
      case 's':
        if (!ParseFloats(v, {&r.mouseScroll.x, &r.mouseScroll.y})) return fail(token);
        break;
      case 't':
        for (auto part : Split(v, ';')) {
          auto f = Split(part, ':');
          Touch t;
          int phase = 0;
          // The phase is checked against 0..4, Began to Canceled, before the cast, so the record
          // cannot hold a value outside the enum.
          if (f.size() != 3 || !ParseNum(f[0], &t.fingerId) || !ParseNum(f[1], &phase) || phase < 0 ||
              phase > 4 ||
              !ParseFloats(f[2], {&t.position.x, &t.position.y, &t.deltaPosition.x, &t.deltaPosition.y}))
            return fail(token);
          t.phase = static_cast<TouchPhase>(phase);
          if (!r.touches.empty() && r.touches.back().fingerId >= t.fingerId) return fail(token);
          r.touches.push_back(t);
        }
        break;
      case 'a':
        r.hasSensor = true;
        if (!ParseFloats(v, {&r.acceleration.x, &r.acceleration.y, &r.acceleration.z})) return fail(token);
        break;
      case 'g': {
        GamepadState& g = r.gamepad;
        // The presence of the field is what says connected; FormatRecord writes no flag for it.
        g.connected = true;
        if (!ParseFloats(v, {&g.leftStick.x, &g.leftStick.y, &g.rightStick.x, &g.rightStick.y, &g.leftTrigger,
                             &g.rightTrigger}))
          return fail(token);
        break;
      }
      default: return fail(token);
    }
  }
  *record = std::move(r);
  return true;
}

}  // namespace engine
