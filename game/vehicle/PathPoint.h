#pragma once
#include <vector>

#include "engine/core/Engine.h"

// The point at fraction `t` along a uniform Catmull-Rom spline through the world positions of the
// transforms (at least two; fewer, or an empty slot, give the first position found or the origin).
// A path whose first and last points coincide is closed; a fraction above 1 extrapolates the last
// section.
engine::Vector3 PathPoint(const std::vector<engine::Ref<engine::Transform>>& path, float t);
engine::Vector3 PathPoint(const std::vector<engine::Vector3>& points, float t);
