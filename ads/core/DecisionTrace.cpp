/*
 * Formats ad decisions as key=value lines and delivers them to standard output, a file and the
 * living TraceCapture objects. Record stamps a line, then holds one mutex while it serves all
 * three. The setters and the captures' constructor and destructor take the same mutex, which is
 * not recursive, so nothing called under it may record.
 */
#include "ads/core/DecisionTrace.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "engine/core/Time.h"

namespace ads {

namespace {

// Adapters' callbacks arrive on the main thread, but a sink must never tear a line, so it is guarded.
std::mutex mutex;
bool console = false;
std::ofstream file;
std::vector<TraceCapture*> captures;

bool NeedsQuotes(std::string_view v) {
  if (v.empty()) return true;
  for (char c : v) {
    // Unsigned, because bytes of UTF-8 text can be negative as plain char and would then pass for
    // control bytes.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '=' || c == '"' || c == '\\') return true;
  }
  return false;
}

void Append(std::string& out, std::string_view key, std::string_view value) {
  out += ' ';
  out += key;
  out += '=';
  if (!NeedsQuotes(value)) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      // Four characters and the terminator: a newline becomes \x0a, which keeps the record on one
      // line.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string TraceLine::Fact(std::string_view key) const {
  for (auto& [k, v] : facts)
    if (k == key) return v;
  return {};
}

std::string TraceLine::Text() const {
  std::string out = "ads-trace";
  char time[32];
  // The local buffer hides the member of the same name, hence this->time.
  std::snprintf(time, sizeof time, "%.3f", this->time);
  Append(out, "frame", std::to_string(frame));
  Append(out, "time", time);
  Append(out, "ad", ad);
  Append(out, "decision", decision);
  Append(out, "reason", reason);
  for (auto& [k, v] : facts) Append(out, k, v);
  return out;
}

void DecisionTrace::Record(TraceLine line) {
  line.frame = engine::Time::frameCount();
  line.time = engine::Time::realtimeSinceStartup();
  std::lock_guard<std::mutex> lock(mutex);
  // Text is built only for the console or the file; captures receive the structured line.
  if (console || file.is_open()) {
    std::string text = line.Text();
    if (console) std::printf("%s\n", text.c_str());
    if (file.is_open()) file << text << '\n' << std::flush;
  }
  for (TraceCapture* c : captures) c->lines_.push_back(line);
}

void DecisionTrace::Record(std::string ad, std::string decision, std::string reason,
                           std::initializer_list<std::pair<std::string, std::string>> facts) {
  Record(TraceLine{std::move(ad), std::move(decision), std::move(reason), facts});
}

bool DecisionTrace::Listening() {
  std::lock_guard<std::mutex> lock(mutex);
  return console || file.is_open() || !captures.empty();
}

void DecisionTrace::SetConsole(bool on) {
  std::lock_guard<std::mutex> lock(mutex);
  console = on;
}

bool DecisionTrace::SetFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex);
  // The old file closes first, so a failed open leaves no file sink.
  if (file.is_open()) file.close();
  if (path.empty()) return true;
  file.open(path, std::ios::app);
  return file.is_open();
}

TraceCapture::TraceCapture() {
  std::lock_guard<std::mutex> lock(mutex);
  captures.push_back(this);
}

TraceCapture::~TraceCapture() {
  std::lock_guard<std::mutex> lock(mutex);
  // Record writes through the stored pointers, so this one must go before lines_ is destroyed.
  std::erase(captures, this);
}

std::vector<TraceLine> TraceCapture::For(std::string_view ad) const {
  std::vector<TraceLine> out;
  for (auto& l : lines_)
    if (l.ad == ad) out.push_back(l);
  return out;
}

}  // namespace ads
