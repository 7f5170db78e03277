/*
 * Eases yaw and height separately, then places the object on the eased heading. The horizontal
 * distance is therefore exact in every frame, and only angle and height lag.
 */
#include "game/camera/SmoothFollow.h"

#include "engine/core/Time.h"

using namespace engine;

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
