#include "game/camera/MouseOrbit.h"

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

void MouseOrbit::Start() {
  Vector3 e = transform()->eulerAngles();
  x_ = e.y, y_ = e.x > 180 ? e.x - 360 : e.x;
}

void MouseOrbit::LateUpdate() {
  if (!target) return;
  bool held = Input::GetMouseButton(0);
  Vector3 pointer = Input::mousePosition();
  // A press on the user interface is the interface's, all the way to its release.
  if (held && !dragging_) onInterface_ = EventSystem::IsPointerOverGameObject({pointer.x, pointer.y});
  if (held && dragging_ && !onInterface_) {
    // Screen y grows upwards: dragging up tilts the view down onto the target.
    x_ += (pointer.x - last_.x) * xSpeed / 500.0f;
    y_ -= (pointer.y - last_.y) * ySpeed / 500.0f;
    y_ = Mathf::Clamp(y_, yMinLimit, yMaxLimit);
  }
  dragging_ = held, last_ = pointer;
  Quaternion r = Quaternion::Euler(y_, x_, 0);
  transform()->SetPositionAndRotation(r * Vector3(0, 0, -distance) + target->position(), r);
}
