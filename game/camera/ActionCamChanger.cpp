/*
 * Swaps the pivot's target position and rotation on entry and puts the saved ones back on exit;
 * CamObject::Update does the actual easing.
 */
#include "game/camera/ActionCamChanger.h"

#include "engine/physics/Collider.h"

using namespace engine;

void ActionCamChanger::OnTriggerEnter(Collider* other) {
  GameObject* pivot = GameObject::FindWithTag("CamObject");
  myObject = pivot ? pivot->GetComponent<CamObject>() : nullptr;
  // InOnce ignores further vehicle colliders; a second entry would otherwise save the zone's own
  // viewpoint as the one to restore.
  if (!other || !other->gameObject()->CompareTag("Player") || InOnce) return;
  CamObject* rig = myObject.get();
  if (!rig) return;
  InOnce = true;
  OutOnce = false;
  PosT = rig->myPos;
  RotT = rig->myRot;
  rig->myPos = Poses;
  rig->myRot = Rots;
}

void ActionCamChanger::OnTriggerExit(Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Player") || OutOnce) return;
  CamObject* rig = myObject.get();
  if (!rig) return;
  InOnce = false;
  OutOnce = true;
  rig->myPos = PosT;
  rig->myRot = RotT;
}
