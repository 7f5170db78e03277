/*
 * Places an object relative to its target in LateUpdate: one class eases along behind the target,
 * the other turns around it with pointer drags. Without a target neither moves.
 */
#include "engine/render/CameraBehaviours.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

void SmoothFollow::LateUpdate() {
  if (!target) return;
  float dt = Time::deltaTime();
  Transform* t = transform();
  Vector3 goal = target->position();
  float heading = Mathf::LerpAngle(t->eulerAngles().y, target->eulerAngles().y, rotationDamping * dt);
  float y = Mathf::Lerp(t->position().y, goal.y + height, heightDamping * dt);
  Vector3 p = goal - Quaternion::Euler(0, heading, 0) * Vector3::forward() * distance;
  p.y = y;
  t->SetPosition(p);
  t->LookAt(goal);
}

void MouseOrbit::Start() {
  Vector3 e = transform()->eulerAngles();
  // A pitch of 350 becomes -10, so that it compares properly with limits that may be negative.
  x_ = e.y, y_ = e.x > 180 ? e.x - 360 : e.x;
}

void MouseOrbit::LateUpdate() {
  if (!target) return;
  bool held = Input::GetMouseButton(0);
  Vector3 pointer = Input::mousePosition();
  if (held && dragging_) {
    // Screen y grows upwards: dragging up tilts the view down onto the target.
    x_ += (pointer.x - last_.x) * xSpeed / 500.0f;
    y_ -= (pointer.y - last_.y) * ySpeed / 500.0f;
    y_ = Mathf::Clamp(y_, yMinLimit, yMaxLimit);
  }
  // Recorded even while not held, so a new drag starts from the present pointer position and does
  // not jump.
  dragging_ = held, last_ = pointer;
  Quaternion r = Quaternion::Euler(y_, x_, 0);
  transform()->SetPositionAndRotation(r * Vector3(0, 0, -distance) + target->position(), r);
}

}  // namespace engine
