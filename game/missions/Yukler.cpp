/*
 * Handles cargo that falls off the player's vehicle. The items of a group share one piece of
 * state, the group's parent: while it has one the cargo is loaded, and the first outside contact
 * clears it, so later contacts of any item end early.
 */
#include "game/missions/Yukler.h"

#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "game/common/GameKeys.h"
#include "game/common/LevelOps.h"
#include "game/missions/CameraRig.h"

using namespace engine;

void Yukler::Awake() {
  if (keys::GameMode.Get() == 0) return;
  if (Transform* group = transform()->parent()) Destroy(group->gameObject());
}

void Yukler::OnCollisionEnter(const Collision& collision) {
  if (!collision.transform) return;
  // The root test also lets through contact with other items still carried under the vehicle.
  if (collision.transform->root()->gameObject()->CompareTag("Player")) return;
  Transform* group = transform()->parent();
  if (!group || !group->parent()) return;  // already come loose
  // Detaching comes before the message and the failure signal, so another item's contact cannot
  // start them twice.
  group->SetParent(nullptr);
  if (GameObject* info = GameObject::Find("InfoText"))
    info->SendMessage("LangThis", std::string("FelltCargo"));
  else
    Log::Error("Yukler: no \"InfoText\" to say the cargo fell");
  Camera* camera = Camera::main();
  if (!camera || !camera_rig::SetBool(camera->gameObject(), "Kamera", "Inside", false))
    Log::Error("Yukler: no view switch on the main camera");
  if (GameObject* pivot = GameObject::Find("CamObject")) {
    // Parented to the item and then placed on it, so the pivot travels with the item from its
    // centre.
    pivot->transform()->SetParent(transform());
    pivot->transform()->SetPosition(transform()->position());
  } else {
    Log::Error("Yukler: no \"CamObject\" to follow the cargo");
  }
  StartCoroutine(level_ops::SignalAfter(3, "Yukler", false));
}
