#pragma once
#include <string>

#include "engine/core/Store.h"

// Every key the game keeps in the saved-progress store, with the value its absence reads as.
// Components read and write the store through these, never through literal key strings.
namespace keys {

struct IntKey {
  const char* name;
  int absent;
  int Get() const { return engine::Prefs::GetInt(name, absent); }
  bool Set(int v) const { return engine::Prefs::SetInt(name, v); }
  bool Exists() const { return engine::Prefs::HasKey(name); }
  void Delete() const { engine::Prefs::DeleteKey(name); }
};

struct FloatKey {
  const char* name;
  float absent;
  float Get() const { return engine::Prefs::GetFloat(name, absent); }
  bool Set(float v) const { return engine::Prefs::SetFloat(name, v); }
  bool Exists() const { return engine::Prefs::HasKey(name); }
};

inline constexpr IntKey LoadLevel{"LoadLevel", 0};        // build index the loading scene loads next
inline constexpr IntKey LevelState{"LevelState", 0};      // mission state 0..9 of that scene
inline constexpr IntKey LastFinished{"LastFinished", 0};  // highest finished level code, only raised
inline constexpr IntKey GameMode{"GameMode", 0};          // 0 career, 1 free driving
inline constexpr IntKey FreeCarNo{"FreeCarNo", 0};        // free-mode vehicle, a child index
inline constexpr IntKey ElementNo{"ElementNo", 0};        // career page to open once; absent normally
inline constexpr IntKey FinishedSerie{"FinishedSerie", 0};
inline constexpr IntKey Quality{"Quality", 0};  // absent marks the first run
inline constexpr IntKey QualityMax{"QualityMax", 0};
inline constexpr IntKey Audio{"Audio", 0};
inline constexpr IntKey Vibration{"Vibration", 0};
inline constexpr FloatKey Sensitivity{"Sensitivity", 0.0f};
inline constexpr IntKey SteerMethod{"SteerMethod", 0};  // 0 tilt, 1 wheel, 2 buttons
inline constexpr FloatKey LastShow{"LastShow", 0.0f};
inline constexpr IntKey mute{"mute", 0};
inline constexpr IntKey countHowManyTimes{"countHowManyTimes", 0};
inline constexpr IntKey atvtoSuv{"atvtoSuv", 0};

// Best challenge time of a level: "Challange" + scene index + state, e.g. "Challange31".
inline std::string ChallangeKey(int sceneIndex, int levelState) {
  return "Challange" + std::to_string(sceneIndex) + std::to_string(levelState);
}

// Level code: scene build index × 10 + mission state.
inline int LevelCode(int sceneIndex, int levelState) { return sceneIndex * 10 + levelState; }

}  // namespace keys
