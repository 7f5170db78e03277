/*
 * Checks a seeded random source for repeatability, bounds and even spread. InitState resets a
 * generator that the static draws share, so each test seeds before it draws, and the order of
 * draws is part of what is tested. Spread is judged by counting many draws, which a fixed seed
 * makes repeatable.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

using namespace engine;

namespace {

// One of every kind of draw, so a change in how any of them consumes the generator shows up.
std::vector<float> MixedDraws(uint32_t seed) {
  Random::InitState(seed);
  std::vector<float> out;
  for (int i = 0; i < 20; ++i) {
    out.push_back(Random::value());
    out.push_back(static_cast<float>(Random::Range(-50, 50)));
    out.push_back(Random::Range(-3.0f, 8.0f));
    Vector3 s = Random::insideUnitSphere();
    Vector2 c = Random::insideUnitCircle();
    out.insert(out.end(), {s.x, s.y, s.z, c.x, c.y});
  }
  return out;
}

}  // namespace

TEST(Random, SameSeedSameSequence) {
  std::vector<float> first = MixedDraws(7);
  // Seeding again must undo all earlier draws, so the two lists match exactly and not just
  // closely.
  EXPECT_EQ(MixedDraws(7), first);
  EXPECT_NE(MixedDraws(8), first);
}

TEST(Random, PinnedSequenceForSeed42) {
  // std::mt19937(42) first yields 1608637542, and 1608637542 / (2^32 - 1) = 0.37454012.
  Random::InitState(42);
  EXPECT_EQ(Random::value(), 0.37454012f);
  EXPECT_EQ(Random::value(), 0.796543002f);
  EXPECT_EQ(Random::value(), 0.95071429f);
  // Draws feed on one stream, so adding or removing any call above shifts the values expected
  // below it.
  EXPECT_EQ(Random::Range(0, 100), 18);
  EXPECT_EQ(Random::Range(0, 100), 73);
  EXPECT_EQ(Random::Range(0, 100), 77);
  EXPECT_EQ(Random::Range(0, 100), 59);
  EXPECT_EQ(Random::Range(-5.0f, 5.0f), 0.968501627f);
  Vector3 s = Random::insideUnitSphere();
  EXPECT_EQ(s, Vector3(-0.688010931f, -0.108334482f, -0.687962711f));
}

TEST(Random, IntRangeExcludesUpperBoundAndHitsEveryValue) {
  Random::InitState(1);
  struct Case {
    int a, b;
  };
  for (const Case& c : std::vector<Case>{{0, 5}, {-3, 2}, {10, 11}, {-7, -4}}) {
    std::vector<int> counts(static_cast<size_t>(c.b - c.a), 0);
    // The draws scale with the width, so 3000 hits are expected per value. The allowed 300 is more
    // than five standard deviations.
    const int draws = 3000 * (c.b - c.a);
    for (int i = 0; i < draws; ++i) {
      int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
      ++counts[static_cast<size_t>(v - c.a)];
    }
    // Fixed seed, so this is a fixed outcome, not a flaky statistic: a skewed mapping lands far outside.
    for (size_t i = 0; i < counts.size(); ++i)
      EXPECT_NEAR(counts[i], 3000, 300)
          << "value " << c.a + static_cast<int>(i) << " in " << c.a << ".." << c.b;
  }
  for (int i = 0; i < 1000; ++i) {
    // The width of this range is 2^32 - 1, which does not fit in a signed int.
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(9, 3), 9);
}

TEST(Random, FloatRangeStaysWithinInclusiveBounds) {
  Random::InitState(2);
  struct Case {
    float a, b;
  };
  // Reversed bounds are accepted here. One case spans a single float step, and another is 6e38
  // wide, which overflows a float, so the slack is worked out in double.
  for (const Case& c : std::vector<Case>{
           {-2, 3}, {3, -2}, {1, std::nextafter(1.0f, 2.0f)}, {-3e38f, 3e38f}, {0.1f, 1e8f}, {4, 4}}) {
    float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    double slack = (static_cast<double>(hi) - lo) * 0.01;
    // Both start at the opposite end, so the first draw replaces them.
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 5000; ++i) {
      float v = Random::Range(c.a, c.b);
      ASSERT_TRUE(v >= lo && v <= hi) << v << " outside " << c.a << ".." << c.b;
      seenLo = std::min(seenLo, v), seenHi = std::max(seenHi, v);
    }
    EXPECT_LE(seenLo, lo + slack) << "draws must reach the low end of " << c.a << ".." << c.b;
    EXPECT_GE(seenHi, hi - slack) << "draws must reach the high end of " << c.a << ".." << c.b;
  }
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float v = Random::value();
    ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(Random, InsideUnitSphereAndCircleFillTheirVolume) {
  Random::InitState(3);
  std::array<int, 8> octants{};
  float maxR = 0;
  for (int i = 0; i < 4000; ++i) {
    Vector3 p = Random::insideUnitSphere();
    ASSERT_LE(p.SqrMagnitude(), 1.0f);
    maxR = std::max(maxR, p.Magnitude());
    // The signs form a three-bit index: negative x and z with positive y give 1 + 4 = 5.
    ++octants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0) + (p.z < 0 ? 4 : 0)];
  }
  // An even spread puts about 500 of the 4000 points in each octant.
  for (int n : octants) EXPECT_GT(n, 350) << "each octant holds an eighth of the ball";
  // The shell beyond 0.98 holds about 6 percent of the volume, so some 235 points should fall
  // there.
  EXPECT_GT(maxR, 0.98f);

  std::array<int, 4> quadrants{};
  for (int i = 0; i < 4000; ++i) {
    Vector2 p = Random::insideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
  }
  // About 1000 points per quadrant are expected.
  for (int n : quadrants) EXPECT_GT(n, 800);
}
