/*
 * Ends a level from trigger volumes: each handler ignores all but the player, applies its own
 * effects and starts SignalAfter, whose last argument is false for a fail and true for a win.
 */
#include "game/missions/FinishTriggers.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"

using namespace engine;

using level_ops::IsPlayer;
using level_ops::SignalAfter;

void LevelFailer::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other) || Once) return;
  Once = true;
  StartCoroutine(SignalAfter(2.0f, "LevelFailer", false));
}

void Level1LakeGame::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  if (!myAgac) {
    Log::Error("Level1LakeGame: myAgac is not set");
    return;
  }
  // A joint breaks once its load exceeds this force, so the tree comes loose under a light pull.
  myAgac->breakForce = 10;
  GameObject* hook = GameObject::Find("TruckHookMsg");
  if (!hook) {
    Log::Error("Level1LakeGame: no \"TruckHookMsg\"");
    return;
  }
  hook->SendMessage("StartSearch");
  // The win is scheduled only if the hold succeeded.
  if (!level_ops::Freeze("Level1LakeGame")) return;
  StartCoroutine(SignalAfter(5.0f, "Level1LakeGame", true));
}

void Level1_2Fin::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  if (!level_ops::FreezeAndStop("Level1_2Fin")) return;
  StartCoroutine(SignalAfter(5.0f, "Level1_2Fin", true));
}

void ElectirctyDisas::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other) || once) return;
  once = true;
  level_ops::PlayOnce(*this, Explo);
  Transform* hit = other->transform();
  Vector3 at = hit->position();
  if (Lightn) Instantiate(Lightn, at, Quaternion::identity());
  if (Fire) Instantiate(Fire, at, Quaternion::identity(), hit);
  // Started before the vehicle is held, so here the win doesn't depend on the hold's result.
  StartCoroutine(SignalAfter(8.0f, "ElectirctyDisas", true));
  level_ops::FreezeCollider("ElectirctyDisas", other);
}
