#include "engine/input/Replay.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

constexpr const char* kMagic = "offroad-truck-replay 1";

std::string Double(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Header texts are one line each.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

std::string Replay::Setting(const std::string& name) const {
  for (auto& [n, v] : settings)
    if (n == name) return v;
  return "";
}

bool Replay::Save(const std::string& path, std::string* error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  out << kMagic << "\nbuild " << OneLine(build) << "\nscene " << OneLine(scene) << "\nseed " << seed << "\n";
  for (auto& [n, v] : settings) out << "setting " << OneLine(n) << ' ' << OneLine(v) << "\n";
  for (const ReplayFrame& f : frames)
    out << "frame " << Double(f.seconds) << ' ' << FormatRecord(f.input) << "\n";
  for (size_t i = 0; i < hashes.size(); ++i) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, hashes[i]);
    out << "hash " << i + 1 << ' ' << buf << "\n";
  }
  out.flush();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool Replay::Load(const std::string& path, Replay* replay, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  Replay r;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != kMagic) return fail("not a replay file");
      continue;
    }
    size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const char* b = rest.data();
    const char* e = rest.data() + rest.size();
    if (key == "build") {
      r.build = rest;
    } else if (key == "scene") {
      r.scene = rest;
    } else if (key == "seed") {
      auto [p, ec] = std::from_chars(b, e, r.seed);
      if (ec != std::errc() || p != e) return fail("bad seed \"" + rest + "\"");
    } else if (key == "setting") {
      size_t s = rest.find(' ');
      if (s == std::string::npos || s == 0) return fail("a setting needs a name and a value");
      r.settings.emplace_back(rest.substr(0, s), rest.substr(s + 1));
    } else if (key == "frame") {
      ReplayFrame f;
      auto [p, ec] = std::from_chars(b, e, f.seconds);
      if (ec != std::errc() || (p != e && *p != ' ') || !(f.seconds >= 0)) return fail("bad frame time");
      std::string why;
      if (!ParseRecord(std::string_view(p, e - p), &f.input, &why)) return fail(why);
      r.frames.push_back(std::move(f));
    } else if (key == "hash") {
      int second = 0;
      uint64_t h = 0;
      auto [p, ec] = std::from_chars(b, e, second);
      if (ec != std::errc() || p == e || *p != ' ' || second != static_cast<int>(r.hashes.size()) + 1)
        return fail("hashes must follow each other from second 1");
      auto [q, ec2] = std::from_chars(p + 1, e, h, 16);
      if (ec2 != std::errc() || q != e) return fail("bad hash");
      r.hashes.push_back(h);
    } else if (!line.empty()) {
      return fail("unknown line \"" + key + "\"");
    }
  }
  if (number == 0) return fail("not a replay file");
  *replay = std::move(r);
  return true;
}

int FirstDifferentSecond(const std::vector<uint64_t>& expected, const std::vector<uint64_t>& actual) {
  size_t n = std::max(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i)
    if (i >= expected.size() || i >= actual.size() || expected[i] != actual[i])
      return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace engine
