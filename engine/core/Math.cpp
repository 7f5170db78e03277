/*
 * Implements rotations, affine matrices and stream output for the math types. Rotations are built
 * from an axis, Euler angles or directions, and mostly end in Normalized so that rounding does not
 * pile up. Matrices are stored as m[column][row] and act on column vectors, so in a product the
 * right-hand factor applies first.
 */
#include "engine/core/Math.h"

namespace engine {
namespace {

// Expects orthonormal axes. Each branch divides by four times the component it recovers from the
// diagonal, and choosing a large one keeps the divisor away from zero. A half turn about Y has
// diagonal -1, 1, -1 and trace -1, so the m11 branch runs with s = 4 and gives y = 1, w = 0.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Rotation matrix with columns r, u, f; element (row, column).
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

// Wraps into [0, 360): -90 becomes 270. A tiny negative such as -1e-6 rounds to exactly 360 when
// shifted, hence the final check.
float To360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

}  // namespace

// Expands q * v * inverse(q) into two cross products, which holds only for a unit quaternion. A
// quarter turn about Y takes (0, 0, 1) to (1, 0, 0): t is (1.414, 0, 0), t * w adds (1, 0, 0) and
// the last cross product removes the old z.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u(x, y, z);
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  if (n == Vector3::zero()) return identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // The rightmost factor acts first: Z, then X, then Y. eulerAngles assumes the same order, so
  // change both together.
  return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) {
    // Looking straight along `up`: any right vector orthogonal to forward will do.
    r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
  }
  r = r.Normalized();
  // `up` is only a hint: the real up axis is rebuilt perpendicular to forward. Both inputs are
  // orthogonal unit vectors, so it needs no normalizing.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions the formula below would shrink to a zero quaternion, so a half turn
  // about some perpendicular axis is used. If `a` lies along right, that cross product vanishes
  // and up takes its place.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin θ and 1 + d is 1 + cos θ, which is in the ratio of sin(θ/2)
  // to cos(θ/2). Normalizing therefore gives the half angle without trigonometry: at 90° both are
  // 1 and become 0.707.
  return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  // A quaternion too short to divide by becomes the identity instead of producing infinities or
  // NaN.
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  // atan2 of the relative rotation stays exact for small angles, where acos of a dot near 1 does not.
  Quaternion r = Inverse(a.Normalized()) * b.Normalized();
  float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // q and -q are the same rotation, so taking |w| measures the shorter way round and keeps the
  // result within 0 to 180.
  return 2.0f * std::atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = bIn;
  float d = Dot(a, b);
  if (d < 0.0f) {
    // Negating b keeps its rotation but makes the blend take the shorter arc.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close to d = 1 the divisor sin(theta) nears zero, while a straight blend is almost identical
  // there.
  if (d > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
      .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = Dot(a, bIn) < 0.0f ? Quaternion(-bIn.x, -bIn.y, -bIn.z, -bIn.w) : bIn;
  return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t)
      .Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  // Avoids dividing by zero. Otherwise the limit becomes a fraction of the arc: 90° apart with a
  // limit of 30 gives t = 1/3, and the min stops it from overshooting.
  if (angle == 0.0f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = Normalized();
  // Rotation matrix elements (row, column) of Ry * Rx * Rz.
  float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z), m01 = 2.0f * (q.x * q.y - q.w * q.z);
  float m02 = 2.0f * (q.x * q.z + q.w * q.y), m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float m20 = 2.0f * (q.x * q.z - q.w * q.y), m21 = 2.0f * (q.y * q.z + q.w * q.x);
  float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  // cos x from a hypotenuse keeps x precise near ±90°, where asin loses half its digits.
  float cx = std::sqrt(m02 * m02 + m22 * m22);
  float ex = std::atan2(-m12, cx);
  // At the pole the Z turn is about the same world axis as the Y turn; fold it into Y.
  float ey = cx < 1e-6f ? std::atan2(-m20, m00) : std::atan2(m02, m22);
  // Z from what is left once Y is undone, so noise in Y near the pole is compensated, not compounded.
  float sy = std::sin(ey), cy = std::cos(ey);
  // With Y undone, the first matrix row is (cos z, -sin z, 0); the two arguments are sin z and cos
  // z taken from it.
  float ez = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
  return {To360(ex * Mathf::Rad2Deg), To360(ey * Mathf::Rad2Deg), To360(ez * Mathf::Rad2Deg)};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& r, Vector3 s) {
  Matrix4x4 out;
  // Scaling each axis before rotating it gives the matrix columns directly, so a point is scaled,
  // then rotated, then moved.
  Vector3 cx = r * Vector3(s.x, 0, 0), cy = r * Vector3(0, s.y, 0), cz = r * Vector3(0, 0, s.z);
  out.m[0][0] = cx.x, out.m[0][1] = cx.y, out.m[0][2] = cx.z, out.m[0][3] = 0;
  out.m[1][0] = cy.x, out.m[1][1] = cy.y, out.m[1][2] = cy.z, out.m[1][3] = 0;
  out.m[2][0] = cz.x, out.m[2][1] = cz.y, out.m[2][2] = cz.z, out.m[2][3] = 0;
  out.m[3][0] = t.x, out.m[3][1] = t.y, out.m[3][2] = t.z, out.m[3][3] = 1;
  return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k][r] * o.m[c][k];
      out.m[c][r] = sum;
    }
  return out;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

// Valid only for matrices whose bottom row is 0, 0, 0, 1, as TRS builds them.
Matrix4x4 Matrix4x4::InverseAffine() const {
  // Inverse of the upper 3×3 by cofactors, then the translation.
  float a = m[0][0], b = m[1][0], c = m[2][0];
  float d = m[0][1], e = m[1][1], f = m[2][1];
  float g = m[0][2], h = m[1][2], i = m[2][2];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Matrix4x4 out;
  // A collapsed matrix returns a default-constructed one instead of dividing by almost zero. The
  // determinant grows with the cube of a uniform scale, so a scale of 1e-7 gives 1e-21 and already
  // counts as collapsed.
  if (std::fabs(det) < 1e-20f) return out;
  float inv = 1.0f / det;
  float r[3][3] = {{A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv},
                   {B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv},
                   {C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out.m[col][row] = r[row][col];
  Vector3 t(m[3][0], m[3][1], m[3][2]);
  // Undoing p' = M p + t gives M⁻¹ p' - M⁻¹ t, so the new translation is the old one put through
  // the inverted 3×3 and negated.
  Vector3 it = out.MultiplyVector(t);
  out.m[3][0] = -it.x, out.m[3][1] = -it.y, out.m[3][2] = -it.z, out.m[3][3] = 1;
  return out;
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
  return out << "(" << v.x << ", " << v.y << ")";
}
std::ostream& operator<<(std::ostream& out, const Vector3& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
  return out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine
