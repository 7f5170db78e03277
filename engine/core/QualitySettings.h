#pragma once
#include <functional>
#include <vector>

namespace engine {

// The engine's quality level (0 lowest .. 3 highest); systems that draw or simulate at a cost listen.
class QualitySettings {
 public:
  static constexpr int kLevels = 4;
  static int GetQualityLevel() { return level_; }
  static void SetQualityLevel(int level) {
    level = level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level);
    if (level == level_) return;
    level_ = level;
    for (auto& l : listeners()) l(level_);
  }
  static std::vector<std::function<void(int)>>& listeners() {
    static std::vector<std::function<void(int)>> l;
    return l;
  }

 private:
  static inline int level_ = kLevels - 1;
};

}  // namespace engine
