#pragma once
#include "engine/core/Engine.h"
#include "game/camera/CamObject.h"

namespace engine {
class Collider;
}

// A level zone that moves the chase pivot to a scripted viewpoint while the vehicle is inside it.
class ActionCamChanger : public engine::Component {
 public:
  engine::Vector3 Poses, Rots;  // the viewpoint
  engine::Vector3 PosT, RotT;   // the pivot's targets saved on entry
  engine::Ref<CamObject> myObject;
  bool InOnce = false, OutOnce = false;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<ActionCamChanger>& t) {
    ENGINE_FIELDS(t, Poses, Rots, PosT, RotT, myObject, InOnce, OutOnce);
    t.LooksUpTag("CamObject");
  }
};
