/*
 * Stores a recorded run as a text file of keyed lines and reads it back strictly. Save writes the
 * header, settings, store entries and frames, with the hashes last. Load takes one line at a time
 * into a local Replay and stops at the first bad one, naming its number. It then uses
 * SecondsReached to check that the number of hashes fits the frame times. FirstDifferentSecond
 * compares two hash lists to find where two runs part.
 */
#include "engine/input/Replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/FileBytes.h"

namespace engine {
namespace {

constexpr const char* kMagic = "offroad-truck-replay 1";

std::string Double(double v) {
  char buf[40];
  // Shortest text that reads back to the same double, so the loaded frame times add up to the same
  // clock as the recorded ones.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Header texts are one line each.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Store keys are any bytes; written as one space-free word of printable ASCII.
std::string EscapeKey(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned, bytes from 0x7f up fail the printable test and are escaped: 0xE9 becomes
  // "%E9".
  for (unsigned char c : key) {
    if (c > ' ' && c < 0x7f && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool UnescapeKey(std::string_view text, std::string* key) {
  key->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      key->push_back(text[i]);
      continue;
    }
    unsigned v = 0;
    if (i + 2 >= text.size()) return false;
    auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
    if (ec != std::errc() || p != text.data() + i + 3) return false;
    key->push_back(static_cast<char>(v));
    i += 2;
  }
  return true;
}

std::string StoreValueText(const StoreValue& v) {
  // The type word is needed because int 1 and float 1 both print as "1".
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(v));
  return "float " + std::string(buf, r.ptr);
}

// "<key> int|float <value>" as Save writes it.
bool ParseStoreLine(std::string_view rest, std::pair<std::string, StoreValue>* entry) {
  size_t a = rest.find(' ');
  // If the first space is missing, b becomes npos as well, so one test covers both. In "lap int 5"
  // a is 3 and b is 7, which leaves "int" and "5".
  size_t b = a == std::string_view::npos ? a : rest.find(' ', a + 1);
  if (b == std::string_view::npos || !UnescapeKey(rest.substr(0, a), &entry->first)) return false;
  std::string_view kind = rest.substr(a + 1, b - a - 1);
  std::string_view value = rest.substr(b + 1);
  const char* e = value.data() + value.size();
  if (kind == "int") {
    int i = 0;
    auto [p, ec] = std::from_chars(value.data(), e, i);
    entry->second = i;
    return ec == std::errc() && p == e && !value.empty();
  }
  float f = 0;
  auto [p, ec] = std::from_chars(value.data(), e, f);
  entry->second = f;
  // Any kind other than "int" has been parsed as a float by now, and only this test refuses an
  // unknown word.
  return kind == "float" && ec == std::errc() && p == e && !value.empty() && std::isfinite(f);
}

// The whole file; a directory or an unreadable file is refused by name.
bool ReadFile(const std::string& path, std::string* text, std::string* error) {
  std::string reason;
  if (ReadFileBytes(path, text, &reason)) return true;
  if (error) *error = "cannot read " + path + ": " + reason;
  return false;
}

}  // namespace

// The first match wins. A missing name and a setting with an empty value both give "", so callers
// cannot tell them apart.
std::string Replay::Setting(const std::string& name) const {
  for (auto& [n, v] : settings)
    if (n == name) return v;
  return "";
}

bool Replay::Save(const std::string& path, std::string* error) const {
  // Binary mode keeps '\n' as a single byte on Windows too; Load splits on it and compares the
  // first line exactly.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  out << kMagic << "\nbuild " << OneLine(build) << "\nscene " << OneLine(scene) << "\nseed " << seed << "\n";
  for (auto& [n, v] : settings) out << "setting " << OneLine(n) << ' ' << OneLine(v) << "\n";
  for (auto& [key, value] : store) out << "store " << EscapeKey(key) << ' ' << StoreValueText(value) << "\n";
  for (const ReplayFrame& f : frames)
    out << "frame " << Double(f.seconds) << ' ' << FormatRecord(f.input) << "\n";
  for (size_t i = 0; i < hashes.size(); ++i) {
    char buf[24];
    // Padded with zeros to 16 digits, the exact length Load asks for.
    std::snprintf(buf, sizeof buf, "%016" PRIx64, hashes[i]);
    // hashes[0] belongs to second 1, hence i + 1.
    out << "hash " << i + 1 << ' ' << buf << "\n";
  }
  // Pushes buffered text out before the test below, so a write that fails late, as on a full disk,
  // is still reported.
  out.flush();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool Replay::Load(const std::string& path, Replay* replay, std::string* error) {
  std::string text;
  if (!ReadFile(path, &text, error)) return false;
  // *replay is replaced only after every check has passed, so a failed load leaves it untouched.
  Replay r;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  bool seen[3] = {};  // build, scene, seed
  auto once = [&](int which, const std::string& key) {
    if (seen[which]) return fail("a second \"" + key + "\" line");
    seen[which] = true;
    return true;
  };
  // After the final newline at equals text.size(), so no extra empty line is read.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ++number;
    // Save ends every line; a last line without its newline is what a cut-short copy leaves.
    if (end == std::string::npos) return fail("the file ends inside a line (cut short)");
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (number == 1) {
      if (line != kMagic) return fail("not a replay file");
      continue;
    }
    size_t space = line.find(' ');
    // Without a space the position is npos, and substr then takes the whole line as the key.
    std::string key = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const char* b = rest.data();
    const char* e = rest.data() + rest.size();
    if (key == "build") {
      if (!once(0, key)) return false;
      r.build = rest;
    } else if (key == "scene") {
      if (!once(1, key)) return false;
      r.scene = rest;
    } else if (key == "seed") {
      if (!once(2, key)) return false;
      auto [p, ec] = std::from_chars(b, e, r.seed);
      if (ec != std::errc() || p != e) return fail("bad seed \"" + rest + "\"");
    } else if (key == "setting") {
      size_t s = rest.find(' ');
      // Only the name must be non-empty. Save writes an empty value as a name followed by one
      // space, which passes here.
      if (s == std::string::npos || s == 0) return fail("a setting needs a name and a value");
      std::string name = rest.substr(0, s);
      // A name is one word the game wrote; control bytes in it would not survive a save.
      for (unsigned char c : name)
        if (c < 0x21 || c == 0x7f) return fail("a setting name is one word of printable characters");
      r.settings.emplace_back(std::move(name), rest.substr(s + 1));
    } else if (key == "store") {
      std::pair<std::string, StoreValue> entry;
      if (!ParseStoreLine(rest, &entry)) return fail("a store line takes KEY int|float VALUE");
      if (!r.store.empty() && !(r.store.back().first < entry.first))
        return fail("store keys must be ascending without repeats");
      r.store.push_back(std::move(entry));
    } else if (key == "frame") {
      ReplayFrame f;
      auto [p, ec] = std::from_chars(b, e, f.seconds);
      // Written as a negated range so that NaN, which fails every comparison, is refused too. The
      // time must end the line or be followed by a space.
      if (ec != std::errc() || (p != e && *p != ' ') ||
          !(f.seconds > 0 && f.seconds <= kMaxReplayFrameSeconds))
        return fail("bad frame time \"" + rest.substr(0, rest.find(' ')) +
                    "\": a frame lasts more than 0 and at most " + Double(kMaxReplayFrameSeconds) + " s");
      std::string why;
      // The text handed over still begins with the space after the time; ParseRecord skips the
      // empty token this makes.
      if (!ParseRecord(std::string_view(p, e - p), &f.input, &why)) return fail(why);
      r.frames.push_back(std::move(f));
    } else if (key == "hash") {
      int second = 0;
      uint64_t h = 0;
      auto [p, ec] = std::from_chars(b, e, second);
      // With two hashes loaded only second 3 is accepted, so a lost or repeated line shows up at
      // once.
      if (ec != std::errc() || p == e || *p != ' ' || second != static_cast<int>(r.hashes.size()) + 1)
        return fail("hashes must follow each other from second 1");
      auto [q, ec2] = std::from_chars(p + 1, e, h, 16);
      // from_chars would accept fewer digits, so the length is checked separately.
      if (ec2 != std::errc() || q != e || e - (p + 1) != 16) return fail("bad hash: 16 hex digits");
      r.hashes.push_back(h);
    } else if (!line.empty()) {
      return fail("unknown line \"" + key + "\"");
    }
  }
  // An empty file never enters the loop, so it has to be refused here.
  if (number == 0) return fail("not a replay file");
  // Hashes are the last lines Save writes, so a file cut between lines can end with too few. Two
  // frames of 0.6 s reach 1.2 s and need exactly one hash.
  size_t seconds = SecondsReached(r.frames);
  if (r.hashes.size() != seconds)
    return fail(std::to_string(r.hashes.size()) + " state hashes for frames that reach " +
                std::to_string(seconds) + " s: the recording is " +
                (r.hashes.size() < seconds ? "cut short" : "damaged"));
  *replay = std::move(r);
  return true;
}

// The engine's clock and the input system's hash rule, step by step, so the count matches a run exactly.
size_t SecondsReached(const std::vector<ReplayFrame>& frames) {
  double clock = 0;
  size_t seconds = 0;
  for (const ReplayFrame& f : frames) {
    // Adds in recorded order, as a different order could round differently. Ten frames of 0.1 sum
    // to slightly under 1 in doubles, and the 1e-9 below still counts that second.
    clock += f.seconds;
    while (clock + 1e-9 >= static_cast<double>(seconds + 1)) ++seconds;
  }
  return seconds;
}

int FirstDifferentSecond(const std::vector<uint64_t>& expected, const std::vector<uint64_t>& actual) {
  // Runs over the longer list, so a second that only one list has counts as different: {5, 6}
  // against {5} gives 2. Seconds start at 1, which leaves 0 to mean equal.
  size_t n = std::max(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (i >= expected.size() || i >= actual.size() || expected[i] != actual[i])
      return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace engine
