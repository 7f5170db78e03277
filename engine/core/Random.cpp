#include "engine/core/Random.h"

#include <random>
#include <sstream>

namespace engine {
namespace {

std::mt19937& Generator() {
  static std::mt19937 gen(5489u);
  return gen;
}

uint32_t Next() { return static_cast<uint32_t>(Generator()()); }

// Double keeps every 32-bit draw distinct before the one rounding to float.
double Unit() { return Next() * (1.0 / 4294967295.0); }

}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

std::string Random::state() {
  std::ostringstream out;
  out << Generator();
  return out.str();
}

int Random::Range(int a, int b) {
  if (a >= b) return a;
  uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Lemire's multiply-shift; draws in the short leftover band are rejected so every value is equally likely.
  uint64_t m = static_cast<uint64_t>(Next()) * n;
  if (static_cast<uint32_t>(m) < n) {
    uint32_t threshold = static_cast<uint32_t>(-n) % n;
    while (static_cast<uint32_t>(m) < threshold) m = static_cast<uint64_t>(Next()) * n;
  }
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::Range(float a, float b) {
  // In double so b - a cannot overflow; the clamp keeps the rounding to float inside the bounds.
  double v = a + (static_cast<double>(b) - a) * Unit();
  return Mathf::Clamp(static_cast<float>(v), std::min(a, b), std::max(a, b));
}

float Random::value() { return static_cast<float>(Unit()); }

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

}  // namespace engine
