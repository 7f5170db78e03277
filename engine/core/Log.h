#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Plain text lines with a level. One global switch silences every output (release runs of the ad layer
// turn it off); sinks still let tests see what would have been written.
class Log {
 public:
  template <typename... Args>
  static void Info(const Args&... args) {
    Write(LogLevel::Info, Concat(args...));
  }
  template <typename... Args>
  static void Warning(const Args&... args) {
    Write(LogLevel::Warning, Concat(args...));
  }
  template <typename... Args>
  static void Error(const Args&... args) {
    Write(LogLevel::Error, Concat(args...));
  }

  static void Write(LogLevel level, std::string_view text);
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Lines also go to this file (appended); empty path closes it. Returns false when it cannot be opened.
  static bool SetFile(const std::string& path);
  static void SetConsole(bool on);
  static const char* LevelName(LogLevel level);

  template <typename... Args>
  static std::string Concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }
};

// Collects every line written while it lives, whether output is enabled or not.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<Line> lines_;
};

}  // namespace engine
