/*
 * Holds checked key=value settings as trimmed text and turns them into numbers, flags, texts or
 * lists when they are read. An entry goes in through Set, which splits the line, finds the key's
 * kind with KindOf and tests the value with CheckValue; the file and recording readers call it
 * line by line. Those two readers fill a separate script and move it over this one at the end, so
 * an error partway changes nothing. The getters read the stored text and use the caller's fallback
 * for a key that was not set.
 */
#include "engine/platform/SimulationScript.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/FileBytes.h"

namespace engine {

namespace {

enum class Kind { Chance, Seconds, Integer, Flag, Text, Formats, Names };

// An unrecognised network gives the empty set, which KindOf takes to mean that there is no such
// network. The sets are static, so the returned reference stays valid.
const std::set<std::string>& FormatsOf(const std::string& network) {
  static const std::set<std::string> admob = {
      "banner", "mrec", "interstitial", "rewarded", "rewardedInterstitial", "appOpen"};
  static const std::set<std::string> applovin = {"interstitial", "rewarded", "banner", "mrec"};
  static const std::set<std::string> none;
  return network == "admob" ? admob : network == "applovin" ? applovin : none;
}

// The kind of a known key, or nullptr. Per-format keys name one of their network's formats.
const Kind* KindOf(const std::string& key) {
  static const std::pair<const char*, Kind> networkKeys[] = {{"fill", Kind::Chance},
                                                             {"latency", Kind::Seconds},
                                                             {"initLatency", Kind::Seconds},
                                                             {"errorCode", Kind::Integer},
                                                             {"errorMessage", Kind::Text},
                                                             {"showFails", Kind::Formats},
                                                             {"neverCloses", Kind::Formats},
                                                             {"clicks", Kind::Formats},
                                                             {"closeAfter", Kind::Seconds},
                                                             {"paidValue", Kind::Integer},
                                                             {"offThread", Kind::Flag},
                                                             {"nullAd", Kind::Formats},
                                                             {"appStateOnFullScreen", Kind::Flag}};
  static const std::pair<const char*, Kind> otherKeys[] = {
      {"gameService.signedIn", Kind::Flag},   {"gameService.reportsFail", Kind::Flag},
      {"gameService.latency", Kind::Seconds}, {"gameService.offThread", Kind::Flag},
      {"android.bridge", Kind::Flag},         {"android.installed", Kind::Names},
      {"device.memoryMB", Kind::Integer},     {"consent.required", Kind::Flag},
      {"consent.formAvailable", Kind::Flag},  {"consent.updateError", Kind::Text},
      {"consent.loadError", Kind::Text},      {"consent.showError", Kind::Text},
      {"consent.latency", Kind::Seconds},     {"consent.answerAfter", Kind::Seconds}};
  // These keys are compared whole before any splitting, because their first part is not a network:
  // "gameService.latency" would fail the FormatsOf test below. The returned pointer leads into a
  // static table and stays valid for the caller.
  for (auto& [name, kind] : otherKeys)
    if (key == name) return &kind;
  size_t dot = key.find('.');
  if (dot == std::string::npos) return nullptr;
  std::string network = key.substr(0, dot);
  if (FormatsOf(network).empty()) return nullptr;
  std::string rest = key.substr(dot + 1), format;
  size_t second = rest.find('.');
  // The format is taken before rest is shortened, since both are cut from the same string:
  // "admob.fill.banner" gives rest "fill.banner", then format "banner" and rest "fill".
  if (second != std::string::npos) format = rest.substr(second + 1), rest = rest.substr(0, second);
  bool perFormat = rest == "fill" || rest == "latency" || rest == "errorCode" || rest == "errorMessage";
  // A format suffix is accepted only on the four per-format keys and only for a format of that
  // network, so "applovin.fill.appOpen" and "admob.clicks.banner" are both unknown.
  if (!format.empty() && (!perFormat || !FormatsOf(network).count(format))) return nullptr;
  if ((rest == "nullAd" || rest == "appStateOnFullScreen") && network != "admob") return nullptr;
  for (auto& [name, kind] : networkKeys)
    if (rest == name) return &kind;
  return nullptr;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Blank items are dropped, so "banner, ,mrec," gives two names and an empty value gives an empty
// list. Order and repeats are kept.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!(item = Trim(item)).empty()) out.push_back(item);
  return out;
}

// The whole text has to be one finite number: from_chars stops at the first character it cannot
// use, so "0.5s" is caught by ptr != end, and "inf", which it does accept, by isfinite. *out may
// already hold a partial number when this returns false.
bool ParseDouble(const std::string& text, double* out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(*out);
}

// Empty when `value` suits `kind`, else what is wrong with it.
std::string CheckValue(const std::string& key, Kind kind, const std::string& value) {
  double d = 0;
  switch (kind) {
    case Kind::Chance:
      if (!ParseDouble(value, &d) || d < 0 || d > 1)
        return key + " takes a chance from 0 to 1, not \"" + value + "\"";
      return "";
    case Kind::Seconds:
      if (!ParseDouble(value, &d) || d < 0 || d > 86400)
        return key + " takes seconds from 0 to 86400, not \"" + value + "\"";
      return "";
    case Kind::Integer: {
      long long n = 0;
      // Parsed as long long so that a value just past the 32-bit range, such as 2147483648, still
      // parses and is then refused by the range test; a number too large even for long long shows
      // up in ec.
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || ptr != value.data() + value.size() || value.empty() || n < INT32_MIN ||
          n > INT32_MAX)
        return key + " takes a whole number, not \"" + value + "\"";
      return "";
    }
    case Kind::Flag:
      if (value != "true" && value != "false") return key + " takes true or false, not \"" + value + "\"";
      return "";
    case Kind::Text:
      // The limit counts bytes. The loop below lets bytes from 0x80 up through, so UTF-8 text is
      // accepted.
      if (value.size() > 1000) return key + " is longer than 1000 characters";
      // A recording keeps the value on one line of its header.
      for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return key + " takes printable text";
      return "";
    case Kind::Formats: {
      const auto& formats = FormatsOf(key.substr(0, key.find('.')));
      for (const std::string& f : SplitList(value))
        if (!formats.count(f)) return key + ": \"" + f + "\" is not a format of this network";
      return "";
    }
    case Kind::Names:
      for (const std::string& n : SplitList(value))
        if (n.size() > 255) return key + ": a name is longer than 255 characters";
      return "";
  }
  return "";
}

}  // namespace

bool SimulationScript::Set(const std::string& setting, const std::string& place, std::string* error) {
  // Split at the first '=' only, so a value may contain more of them: "admob.errorMessage=a=b"
  // stores "a=b".
  size_t eq = setting.find('=');
  if (eq == std::string::npos) {
    *error = place + ": \"" + setting + "\" is not key=value";
    return false;
  }
  std::string key = Trim(setting.substr(0, eq)), value = Trim(setting.substr(eq + 1));
  const Kind* kind = KindOf(key);
  if (!kind) {
    *error = place + ": unknown setting \"" + key + "\"";
    return false;
  }
  std::string fault = CheckValue(key, *kind, value);
  if (!fault.empty()) {
    *error = place + ": " + fault;
    return false;
  }
  // Reached only after both checks, so a refused setting leaves the old value in place. A repeated
  // key overwrites, which makes the later setting win.
  values_[key] = value;
  return true;
}

bool SimulationScript::ReadFile(const std::string& path, std::string* error) {
  std::string text;
  std::string reason;
  if (!ReadFileBytes(path, &text, &reason)) {
    *error = path + ": cannot be read (" + reason + ")";
    return false;
  }
  // Taken whole or not at all: a bad line leaves the script as it was.
  SimulationScript next = *this;
  std::stringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A '#' cuts the line wherever it stands, also inside a value. Blank and comment lines are
    // still counted, so the line number in an error matches the file.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    if (Trim(line).empty()) continue;
    if (!next.Set(line, path + ":" + std::to_string(number), error)) return false;
  }
  *this = std::move(next);
  return true;
}

double SimulationScript::Number(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  double d = fallback;
  // A failed parse may have written part of a number to d ("12ab" leaves 12), hence the reset to
  // the fallback.
  if (it != values_.end() && !ParseDouble(it->second, &d)) d = fallback;
  return d;
}

bool SimulationScript::Flag(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second == "true";
}

std::string SimulationScript::Text(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

std::vector<std::string> SimulationScript::List(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::vector<std::string>{} : SplitList(it->second);
}

double SimulationScript::Number(const std::string& key, const std::string& format, double fallback) const {
  return Has(key + "." + format) ? Number(key + "." + format, fallback) : Number(key, fallback);
}

std::string SimulationScript::Text(const std::string& key, const std::string& format,
                                   const std::string& fallback) const {
  return Has(key + "." + format) ? Text(key + "." + format, fallback) : Text(key, fallback);
}

std::string SimulationScript::Serialise() const {
  std::string out;
  for (auto& [k, v] : values_) out += k + "=" + v + "\n";
  return out;
}

bool SimulationScript::Deserialise(const std::string& text, std::string* error) {
  // Starts from an empty script, so the recorded settings replace the present ones, where ReadFile
  // adds to them. '#' starts no comment here: a value given to Set may contain one and comes back
  // unchanged.
  SimulationScript next;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!Trim(line).empty() && !next.Set(line, "recorded ad script", error)) return false;
  *this = std::move(next);
  return true;
}

}  // namespace engine
