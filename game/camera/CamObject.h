#pragma once
#include "engine/core/Engine.h"

// The chase-camera pivot's targets as the vehicle reads and writes them.
class CamObject : public engine::Component {
 public:
  engine::Vector3 myRot;
  bool Reversing = false;

  static void Describe(engine::TypeBuilder<CamObject>& t) {
    t.Field("myRot", &CamObject::myRot).Field("Reversing", &CamObject::Reversing);
  }
};

REGISTER_COMPONENT(CamObject);
