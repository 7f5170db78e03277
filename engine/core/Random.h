#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// The engine's one generator. Sequences depend only on the seed: std::mt19937's raw output is fixed by the
// C++ standard, and the mapping to ranges is our own (the std distributions differ between libraries).
// Starts as if seeded with 5489. Not thread-safe: draw from the game thread.
class Random {
 public:
  static void InitState(uint32_t seed);
  // a..b-1, uniform without modulo bias; a >= b returns a.
  static int Range(int a, int b);
  // Between a and b inclusive, in either order.
  static float Range(float a, float b);
  // 0..1 inclusive.
  static float value();
  // Uniform over the ball and disc volumes, radius at most 1.
  static Vector3 insideUnitSphere();
  static Vector2 insideUnitCircle();
  // The generator's whole state as text, for replay checks.
  static std::string state();
};

}  // namespace engine
