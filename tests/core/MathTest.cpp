/*
 * Checks rotations, matrices and scalar helpers against known results and against each other.
 * Rotations are judged by where they send vectors, through Near and SameRotation, since different
 * angles or component signs can stand for the same turn. These helpers return assertion results
 * that carry the offending values, so callers wrap them in EXPECT_TRUE or ASSERT_TRUE. Where a
 * test walks a table of cases, a trace or message names the case that failed. The conventions
 * pinned here are left-handed axes with Y up, angles in degrees, and Euler turns about Z, then X,
 * then Y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Math.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
  // One NaN or infinite component makes the squared length non-finite, so a broken vector fails
  // here whatever Distance returns for it.
  if (std::isfinite(actual.SqrMagnitude()) && Vector3::Distance(actual, expected) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

// Compares what the rotations do rather than their components, so q and -q count as equal.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
  // A rotation is linear, so two that agree on the three axes agree on any other vector as well.
  for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
    auto r = Near(a * v, b * v, tol);
    if (!r) return r << " (rotating " << v << "; " << a << " vs " << b << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsUnit(const Quaternion& q) {
  // The dot product of a quaternion with itself is its squared length, and a pure rotation needs
  // length 1.
  float n = std::sqrt(Quaternion::Dot(q, q));
  if (std::fabs(n - 1.0f) < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << q << " has norm " << n;
}

}  // namespace

TEST(Euler, RoundTripTable) {
  struct Case {
    Vector3 in, expected;
  };
  // Angles read back wrapped into 0 up to 360, so 725 becomes 725 - 720 = 5 and -30 becomes 330.
  // At pitch 90 the roll is taken from the yaw, 30 - 20 = 10, and at pitch -90 it is added, 30 +
  // 20 = 50.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{-30, -45, -60}, {330, 315, 300}},
      {{10, 370, 725}, {10, 10, 5}},
      {{-0.001f, 0, 0}, {359.999f, 0, 0}},
      {{180, 0, 0}, {0, 180, 180}},  // same rotation, canonical angles
      {{89, 20, 30}, {89, 20, 30}},
      {{89.9f, 20, 30}, {89.9f, 20, 30}},
      {{-89.9f, 20, 30}, {270.1f, 20, 30}},
      // At gimbal lock the Z turn is about the same world axis as the Y turn, so it folds into Y.
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{270, -40, 0}, {270, 320, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler" << c.in);
    Quaternion q = Quaternion::Euler(c.in);
    Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      // DeltaAngle measures round the circle, so reading 0.001 where 359.999 is expected counts as
      // 0.002 degrees apart, not 359.998.
      EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 0.01f) << "axis " << i << " read " << e;
    }
    // The angle check looks at one axis at a time; rebuilding the rotation shows that the three
    // angles also belong together.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
  }
}

TEST(Euler, RoundTripKeepsRotationOnAGrid) {
  // Sweeps through and around both poles; the angles may change but the rotation must not.
  for (float x : {-90.0f, -89.99f, -89.5f, -45.0f, 0.0f, 45.0f, 89.5f, 89.99f, 90.0f, 135.0f, 270.0f})
    for (float y = -180.0f; y <= 180.0f; y += 45.0f)
      for (float z = -180.0f; z <= 180.0f; z += 60.0f) {
        // The sweep covers 11 pitches, 9 yaws and 7 rolls, 693 rotations, with both -180 and 180
        // among the yaws and rolls.
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        // The tolerance is ten times tighter than the default, because pitches such as 89.99 sit
        // so close to the pole that a small loss of precision there would otherwise pass.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-5f))
            << "Euler(" << x << ", " << y << ", " << z << ") read back as " << e;
      }
}

TEST(Euler, TurnsAboutZThenXThenY) {
  // +90° about Y takes forward to right (left-handed, Y up).
  EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
  // Positive pitch tips the nose down, and positive roll lifts the right side up.
  EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
  EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));

  // X first then Y: forward pitches to down and stays there; up pitches to forward, then yaws to right.
  Quaternion q = Quaternion::Euler(90, 90, 0);
  EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::down()));
  EXPECT_TRUE(Near(q * Vector3::up(), Vector3::right()));
  // In a product the right-hand factor acts first, so this pitches about X and then yaws about Y.
  Quaternion composed =
      Quaternion::AngleAxis(90, Vector3::up()) * Quaternion::AngleAxis(90, Vector3::right());
  EXPECT_TRUE(SameRotation(q, composed));

  // Z before X: rolling right onto up, then pitching, sends it to forward.
  EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward()));
}

TEST(LookRotation, ForwardMatchesAndUpStaysWorldUp) {
  for (Vector3 dir : {Vector3::forward(), Vector3::right(), Vector3::back(), Vector3::left(),
                      Vector3(1, 1, 1), Vector3(0.3f, -0.5f, 2.0f), Vector3(-4, 7, -0.1f)}) {
    SCOPED_TRACE(::testing::Message() << "looking along " << dir);
    Quaternion q = Quaternion::LookRotation(dir);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(Near(q * Vector3::forward(), dir.Normalized()));
    Vector3 right = q * Vector3::right(), up = q * Vector3::up();
    EXPECT_NEAR(right.y, 0.0f, 1e-5f) << "no roll: right stays horizontal";
    // A level right vector would also fit a view turned upside down, so up has to point above the
    // horizon as well.
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR(Vector3::Dot(up, dir), 0.0f, 1e-4f);
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
}

TEST(LookRotation, CustomUpIsHonoured) {
  // The requested up is already perpendicular to forward, so the result can match it exactly
  // instead of just leaning towards it.
  Quaternion q = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
  EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::forward()));
  EXPECT_TRUE(Near(q * Vector3::up(), Vector3::right()));
}

TEST(LookRotation, StraightUpOrDownOrZeroStaysFinite) {
  // Looking along the up axis leaves no horizontal direction to derive right from, because the
  // cross product of the two is zero. The tiny offsets of 1e-6 and 1e-5 probe directions where it
  // is not quite zero but too small to normalise carelessly.
  for (Vector3 dir : {Vector3::up(), Vector3::down(), Vector3(0, 5, 0), Vector3(1e-6f, 1, 0),
                      Vector3(0, -1, 1e-6f), Vector3(0, 1, 1e-5f)}) {
    SCOPED_TRACE(::testing::Message() << "looking along " << dir);
    Quaternion q = Quaternion::LookRotation(dir);
    // Stops at the first bad quaternion, since the vectors rotated by it would say nothing useful.
    ASSERT_TRUE(IsUnit(q));
    EXPECT_TRUE(Near(q * Vector3::forward(), dir.Normalized()));
    Vector3 right = q * Vector3::right(), up = q * Vector3::up();
    EXPECT_NEAR(Vector3::Dot(right, up), 0.0f, 1e-4f);
    // A mirrored basis has unit lengths and right angles too, but there this product comes out as
    // minus right.
    EXPECT_TRUE(Near(Vector3::Cross(up, q * Vector3::forward()), right)) << "basis must stay a rotation";
  }
  // A zero vector names no direction, and the agreed answer is no rotation.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
}

TEST(FromToRotation, TakesFromOntoToByTheShortestArc) {
  struct Case {
    Vector3 from, to;
  };
  // Lengths must not matter, so the second case goes from length 2 to length 5 and directions are
  // compared after normalising.
  const std::vector<Case> cases = {
      {Vector3::forward(), Vector3::right()},
      {Vector3(2, 0, 0), Vector3(0, 0, 5)},
      {Vector3(1, 2, 3), Vector3(-3, 1, 0.5f)},
      {Vector3::up(), Vector3::up()},
      // Opposite vectors, including the ones where the first fallback axis is parallel.
      {Vector3::forward(), Vector3::back()},
      {Vector3::right(), Vector3::left()},
      {Vector3::up(), Vector3::down()},
      {Vector3(1, 1, 0), Vector3(-1, -1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(IsUnit(q));
    EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()));
    // The shortest arc turns about from × to, so that axis is left alone.
    Vector3 axis = Vector3::Cross(c.from, c.to).Normalized();
    // Equal or opposite vectors have a zero cross product and so no single axis to test. For
    // opposite ones any perpendicular axis gives a valid half turn.
    if (axis.SqrMagnitude() > 0.0f) {
      EXPECT_TRUE(Near(q * axis, axis));
    }
  }
}

TEST(Slerp, EndpointsMidpointAndClamping) {
  Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 100, 5);
  // Fractions below 0 and above 1 must behave as 0 and 1, so -1 gives a and 2 gives b.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b));

  Quaternion yaw90 = Quaternion::AngleAxis(90, Vector3::up());
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f),
                           Quaternion::AngleAxis(45, Vector3::up())));
  // -q is the same rotation; the blend must still take the short way round.
  Quaternion negated(-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w);
  // A quarter of the 90 degree turn is 22.5. Blending towards the negated components without
  // flipping the sign would go 270 degrees the other way and give -67.5 here.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), negated, 0.25f),
                           Quaternion::AngleAxis(22.5f, Vector3::up())));
}

TEST(Quaternion, SmallAnglesAreMeasuredAndStepped) {
  // At 0.1 degrees the dot product of the two quaternions is about 1 - 4e-7, a handful of float
  // steps below 1, so an angle taken from its arccosine would be coarse.
  Quaternion to = Quaternion::AngleAxis(0.1f, Vector3::up());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), to), 0.1f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 30, 0), Quaternion::Euler(0, 120, 0)), 90.0f, 1e-3f);

  // A step smaller than the remaining angle must not jump to the target.
  Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), to, 0.02f);
  // The tolerance is 1e-6 because a turn of 0.02 degrees moves the tip of an axis by just 3.5e-4.
  EXPECT_TRUE(SameRotation(step, Quaternion::AngleAxis(0.02f, Vector3::up()), 1e-6f));
  EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), to, 1.0f), to, 1e-6f));
}

TEST(Matrix4x4, TrsMapsPointsAndInverseAffineUndoesIt) {
  // The scale differs per axis, so applying scale and rotation in the wrong order would change the
  // result.
  Vector3 t(3, -2, 7), s(1, 2, 0.5f);
  Quaternion r = Quaternion::Euler(20, 130, -35);
  Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  Matrix4x4 inv = m.InverseAffine();
  // These four points do not lie in one plane, so agreement on them settles the whole affine map.
  for (Vector3 p : {Vector3::zero(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(-4, 2.5f, 9)}) {
    SCOPED_TRACE(::testing::Message() << "point " << p);
    Vector3 world = m.MultiplyPoint(p);
    EXPECT_TRUE(Near(world, t + r * Vector3::Scale(s, p)));
    EXPECT_TRUE(Near(inv.MultiplyPoint(world), p));
    EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(s, p))) << "vectors ignore translation";
  }
  Matrix4x4 product = m * inv;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(product.m[c][row], c == row ? 1.0f : 0.0f, 1e-5f);
}

TEST(Mathf, LerpClampsItsFraction) {
  struct Case {
    float a, b, t, expected;
  };
  // The falling range gives 10 + (-20 * 0.25) = 5, so a may be larger than b.
  for (const Case& c : std::vector<Case>{
           {0, 10, 0.5f, 5}, {0, 10, -1, 0}, {0, 10, 2, 10}, {10, -10, 0.25f, 5}, {4, 8, 1, 8}}) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.expected) << c.a << ", " << c.b << ", t " << c.t;
  }
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
  // The raw fraction is (25 - 10) / (20 - 10) = 1.5, which is clamped to 1.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 25), 1);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0) << "degenerate range must not divide by zero";
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 3, 3},
                                         {0, 10, 15, 10},
                                         {10, 0, 3, 7},
                                         {10, 0, 15, 0},
                                         {-1, -1, 5, -1},
                                         {0, 1e-7f, 1, 1e-7f}}) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
        << c.current << " -> " << c.target << " by " << c.maxDelta;
  }
  // Stepping repeatedly lands exactly on the target and stays.
  float v = 0;
  for (int i = 0; i < 10; ++i) v = Mathf::MoveTowards(v, 1.0f, 0.3f);
  // The steps go 0.3, 0.6, 0.9 and then land on 1, where the remaining 0.1 is less than a step.
  // Exact equality holds because the target itself is returned, not a sum close to it.
  EXPECT_EQ(v, 1.0f);
  // The distance is 5, so a step of 10 must give the target with zero tolerance, while a step of 1
  // covers a fifth of it, (0.6, 0.8, 0).
  EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), Vector3(3, 4, 0), 10), Vector3(3, 4, 0), 0));
  EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero(), Vector3(3, 4, 0), 1), Vector3(0.6f, 0.8f, 0)));
}

TEST(Mathf, RepeatAndPingPongPeriods) {
  struct Case {
    float t, length, expected;
  };
  // Negative input wraps upwards instead of keeping its sign as fmod would: -1 with length 3 gives
  // 2.
  for (const Case& c :
       std::vector<Case>{{7, 3, 1}, {-1, 3, 2}, {-3, 3, 0}, {-0.5f, 360, 359.5f}, {0, 5, 0}}) {
    EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-4f)
        << "Repeat(" << c.t << ", " << c.length << ")";
  }
  // The value climbs to the length and then falls back, so 3 with length 2 gives 4 - 3 = 1.
  for (const Case& c : std::vector<Case>{
           {0, 2, 0}, {0.5f, 2, 0.5f}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {4.5f, 2, 0.5f}, {-0.5f, 2, 0.5f}}) {
    EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.expected, 1e-5f)
        << "PingPong(" << c.t << ", " << c.length << ")";
  }
  for (float t = -5.0f; t < 5.0f; t += 0.37f) {
    EXPECT_NEAR(Mathf::PingPong(t + 6.0f, 3.0f), Mathf::PingPong(t, 3.0f), 1e-4f) << "period 2L at t " << t;
    EXPECT_GE(Mathf::PingPong(t, 3.0f), 0.0f);
    EXPECT_LE(Mathf::PingPong(t, 3.0f), 3.0f);
  }
}

TEST(Mathf, DeltaAngleIsShortestSignedTurn) {
  struct Case {
    float current, target, expected;
  };
  // The raw difference is brought to within half a turn: 350 - 10 = 340 becomes -20, and 190
  // becomes -170. Exactly 180 keeps its positive sign.
  for (const Case& c : std::vector<Case>{{10, 350, -20},
                                         {350, 10, 20},
                                         {0, 180, 180},
                                         {0, 190, -170},
                                         {720, 0, 0},
                                         {-10, 10, 20},
                                         {0, -0.0001f, -0.0001f}}) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-3f) << c.current << " -> " << c.target;
  }
  // The result is 350 + 20 * 0.5 = 360 and is not wrapped back to 0.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f) << "through 0, not back through 180";
}
