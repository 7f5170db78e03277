/*
 * Frees a jeep on the player's first entry, then hands over to a routine that spreads the gear
 * change, the blackout and the move over about 2.5 seconds.
 */
#include "game/missions/KillJoint.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "game/common/LevelOps.h"
#include "game/vehicle/GearShifter.h"

using namespace engine;

void KillJoint::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  // Set ahead of the lookups, so an entry that finds an object missing isn't tried again.
  Once = true;
  GameObject* jeep = GameObject::Find("JeepSink");
  ConfigurableJoint* joint = jeep ? jeep->GetComponent<ConfigurableJoint>() : nullptr;
  if (!joint) {
    Log::Error("KillJoint: no configurable joint on \"JeepSink\"");
    return;
  }
  Destroy(joint);
  GameObject* liner = GameObject::Find("CubeLiner");
  if (!liner) {
    Log::Error("KillJoint: no \"CubeLiner\"");
    return;
  }
  Destroy(liner);
  StartCoroutine(Release());
}

Routine KillJoint::Release() {
  if (GearShifter* shifter = myS.get())
    shifter->gameObject()->SendMessage("High");
  else
    Log::Error("KillJoint: myS is not set");
  co_await WaitForSeconds(1);
  // Tested before the blackout, so a missing marker can't leave the screen dark.
  if (transform()->childCount() == 0) {
    Log::Error("KillJoint: no marker child to move the vehicle to");
    co_return;
  }
  level_ops::SetBlackout("KillJoint", 1);
  level_ops::Teleport("KillJoint", transform()->GetChild(0));
  co_await WaitForSeconds(1.5f);
  level_ops::SetBlackout("KillJoint", 0);
}
