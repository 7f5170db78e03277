#pragma once
#include "engine/core/Engine.h"

// The chase-camera pivot riding on the vehicle: its local position and rotation ease towards the
// targets `myPos` and `myRot`; the reverse view turns it round, the lock lifts it above the vehicle.
class CamObject : public engine::Component {
 public:
  engine::Vector3 myPos;
  engine::Vector3 myRot;
  engine::Vector3 ReverseTemp;  // the forward view, kept while reversing
  float rotx = 0, roty = 0, rotz = 0;
  bool camLock = false;
  bool Reversing = false;

  void Start() override;
  void Update() override;

  void GetPos(engine::Vector3 p) { myPos = p; }
  // While reversing only the forward view changes, so "Forward" brings back the newest one.
  void GetRot(engine::Vector3 r) { (Reversing ? ReverseTemp : myRot) = r; }
  void Reverse();
  void Forward();

  static void Describe(engine::TypeBuilder<CamObject>& t) {
    ENGINE_FIELDS(t, myPos, myRot, ReverseTemp, rotx, roty, rotz, camLock, Reversing);
    t.Message("GetPos", &CamObject::GetPos)
        .Message("GetRot", &CamObject::GetRot)
        .Message("Reverse", &CamObject::Reverse)
        .Message("Forward", &CamObject::Forward);
  }
};
