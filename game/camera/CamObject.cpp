/*
 * Eases the pivot towards targets that other code may replace at any time, so a change of view is
 * a new target rather than a jump.
 */
#include "game/camera/CamObject.h"

using namespace engine;

void CamObject::Start() {
  myPos = transform()->localPosition();
  myRot = transform()->localEulerAngles();
}

void CamObject::Update() {
  Transform* t = transform();
  float dt = Time::deltaTime();
  if (camLock) {
    // At dt 0.02 the factor is 0.1, so a pivot at height 0 rises to 0.2 in the first frame.
    t->SetLocalPosition(Vector3::Lerp(t->localPosition(), {0, 2, 0}, dt * 5));
  } else if (t->localPosition() != myPos) {
    t->SetLocalPosition(Vector3::Lerp(t->localPosition(), myPos, dt * 2));
  }
  if (t->localEulerAngles() != myRot) {
    // Plain interpolation of the numbers: a target of 350 from 10 swings the long way round.
    roty = Mathf::Lerp(roty, myRot.y, dt * 10);
    rotx = Mathf::Lerp(rotx, myRot.x, dt * 10);
    rotz = Mathf::Lerp(rotz, myRot.z, dt * 10);
    t->SetLocalEulerAngles({rotx, roty, rotz});
  }
}

void CamObject::Reverse() {
  // A repeated call would save the turned view over the forward one.
  if (Reversing) return;
  ReverseTemp = myRot;
  myRot = {0, 180, 0};
  Reversing = true;
}

void CamObject::Forward() {
  if (!Reversing) return;
  Reversing = false;
  myRot = ReverseTemp;
}
