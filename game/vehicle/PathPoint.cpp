/*
 * Evaluates a smooth curve through a list of points. The transform overload drops empty slots and
 * hands the positions to the other, which adds a control point at each end, picks the section for
 * t and evaluates its cubic.
 */
#include "game/vehicle/PathPoint.h"

#include <algorithm>
#include <cmath>

using namespace engine;

Vector3 PathPoint(const std::vector<Ref<Transform>>& path, float t) {
  std::vector<Vector3> points;
  points.reserve(path.size());
  for (const auto& p : path)
    if (p) points.push_back(p->position());
  return PathPoint(points, t);
}

Vector3 PathPoint(const std::vector<Vector3>& p, float t) {
  const size_t n = p.size();
  if (n == 0) return {};
  if (n == 1) return p[0];
  std::vector<Vector3> c(n + 2);
  std::copy(p.begin(), p.end(), c.begin() + 1);
  // A closed path borrows its neighbours across the seam, which keeps the direction continuous
  // there; an open one mirrors its end sections.
  if ((p[0] - p[n - 1]).SqrMagnitude() < 1e-10f) {
    c[0] = p[n - 2];
    c[n + 1] = p[1];
  } else {
    c[0] = p[0] + (p[0] - p[1]);
    c[n + 1] = p[n - 1] + (p[n - 1] - p[n - 2]);
  }
  const int sections = static_cast<int>(n) - 1;
  // With 4 points there are 3 sections: t = 0.5 gives 1.5, so section 1 at u = 0.5. At t = 1 the
  // cap keeps section 2 with u = 1, the last point.
  int i = std::min(static_cast<int>(std::floor(t * sections)), sections - 1);
  i = std::max(i, 0);
  float u = t * sections - i;
  const Vector3 &a = c[i], &b = c[i + 1], &cc = c[i + 2], &d = c[i + 3];
  return ((-a + b * 3 - cc * 3 + d) * (u * u * u) + (a * 2 - b * 5 + cc * 4 - d) * (u * u) + (-a + cc) * u +
          b * 2) *
         0.5f;
}
