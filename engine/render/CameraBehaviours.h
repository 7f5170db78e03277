#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// Keeps its object behind a target at a distance and height, easing its heading and height towards the
// target's with the damping rates (per second), and looking at the target.
class SmoothFollow : public Component {
 public:
  Ref<Transform> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;

  void LateUpdate() override;
  static void Describe(TypeBuilder<SmoothFollow>& t) {
    t.Field("target", &SmoothFollow::target)
        .Field("distance", &SmoothFollow::distance)
        .Field("height", &SmoothFollow::height)
        .Field("heightDamping", &SmoothFollow::heightDamping)
        .Field("rotationDamping", &SmoothFollow::rotationDamping);
  }
};

// Orbits its object around a target at a distance while the first pointer (the mouse's left button or
// the first touch) drags: xSpeed and ySpeed are degrees per 500 pixels of drag; the pitch stays within
// yMinLimit..yMaxLimit.
class MouseOrbit : public Component {
 public:
  Ref<Transform> target;
  float distance = 10.0f;
  float xSpeed = 250.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;

  void Start() override;
  void LateUpdate() override;
  static void Describe(TypeBuilder<MouseOrbit>& t) {
    t.Field("target", &MouseOrbit::target)
        .Field("distance", &MouseOrbit::distance)
        .Field("xSpeed", &MouseOrbit::xSpeed)
        .Field("ySpeed", &MouseOrbit::ySpeed)
        .Field("yMinLimit", &MouseOrbit::yMinLimit)
        .Field("yMaxLimit", &MouseOrbit::yMaxLimit);
  }

 private:
  float x_ = 0, y_ = 0;
  bool dragging_ = false;
  Vector3 last_;
};

}  // namespace engine
