/*
 * Reduces a screen name to ASCII letters, digits and underscores before logging it.
 */
#include "ads/services/DOAnalytics.h"

#include "engine/core/Log.h"

namespace ads {

namespace {
bool Safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

// For example "1. Level-- 2!" becomes "Level__2_": the prefix goes, "--" gives one underscore, the
// space its own and "!" another.
std::string DOAnalytics::Filter(std::string_view str) {
  size_t start = 0;
  while (start < str.size() &&
         (str[start] == '.' || str[start] == ' ' || (str[start] >= '0' && str[start] <= '9')))
    ++start;
  std::string out;
  bool inRun = false;
  for (char c : str.substr(start)) {
    if (c == ' ') c = '_';
    if (Safe(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';
      inRun = true;
    }
  }
  return out;
}

void DOAnalytics::LogScreen(const std::string& str) { engine::Log::Info(Filter(str)); }

}  // namespace ads
