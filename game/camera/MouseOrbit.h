#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Orbits its object around a target at a distance while the first pointer (the mouse's left button or
// the first touch) drags: xSpeed and ySpeed are degrees per 500 pixels of drag; the pitch stays within
// yMinLimit..yMaxLimit. A drag that starts on a control or a panel of a canvas leaves the camera be.
class MouseOrbit : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 10.0f;
  float xSpeed = 250.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;

  void Start() override;
  void LateUpdate() override;
  static void Describe(engine::TypeBuilder<MouseOrbit>& t) {
    ENGINE_FIELDS(t, target, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit);
  }

 private:
  float x_ = 0, y_ = 0;
  bool dragging_ = false;
  bool onInterface_ = false;
  engine::Vector3 last_;
};
