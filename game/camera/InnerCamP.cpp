/*
 * Eases the pivot's local yaw towards its target and writes it back with pitch and roll unchanged.
 */
#include "game/camera/InnerCamP.h"

using namespace engine;

void InnerCamP::Update() {
  yrot = Mathf::Lerp(yrot, Roty, Time::deltaTime() * 2);
  if (Roty > 90) Roty = 89;
  if (Roty < -90) Roty = -89;
  Vector3 e = transform()->localEulerAngles();
  transform()->SetLocalEulerAngles({e.x, yrot, e.z});
}
