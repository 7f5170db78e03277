#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

// A strip through two or more points, facing the camera, with a width and a colour each blended from
// start to end.
class LineRenderer : public Component {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::white(), endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : n); }
  void SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions[index] = p;
  }
  Vector3 GetPosition(int index) const { return positions.at(index); }
  void SetWidth(float start, float end) { startWidth = start, endWidth = end; }
  void SetColors(Color start, Color end) { startColor = start, endColor = end; }
  Vector3 WorldPoint(int index) const;

  void OnEnable() override { Registry<LineRenderer>::Add(this); }
  void OnDisable() override { Registry<LineRenderer>::Remove(this); }
  static void Describe(TypeBuilder<LineRenderer>& t) {
    ENGINE_FIELDS(t, positions, useWorldSpace, startWidth, endWidth, startColor, endColor);
  }
};

}  // namespace engine
