/*
 * Two components that wait for the level set-up to choose a vehicle. The camera part looks for the
 * "Player" object each frame until its SmoothFollow has a target, then places the camera once and
 * leaves the rest to SmoothFollow. The key part supplies a missing vehicle only when a mode key is
 * pressed.
 */
#include "game/level/FollowActiveVehicle.h"

#include "engine/input/Input.h"
#include "engine/render/CameraBehaviours.h"
#include "game/vehicle/GearShifter.h"

using namespace engine;

void FollowActiveVehicle::Update() {
  auto* follow = GetComponent<SmoothFollow>();
  if (!follow || follow->target) return;
  GameObject* player = GameObject::FindWithTag("Player");
  if (!player) return;
  Transform* target = player->transform();
  follow->target = target;
  Vector3 back = target->forward();
  back.y = 0;
  // This holds the level forward direction and is subtracted below. A vehicle pointing almost
  // straight up or down has none, so +Z stands in.
  back = back.Magnitude() > 1e-3f ? back.Normalized() : Vector3{0, 0, 1};
  transform()->SetPosition(target->position() - back * follow->distance + Vector3{0, follow->height, 0});
  transform()->LookAt(target->position());
}

void DriveModeKeys::Update() {
  const char* message = Input::GetKeyDown(KeyCode::Alpha1)   ? "Normal"
                        : Input::GetKeyDown(KeyCode::Alpha2) ? "High"
                        : Input::GetKeyDown(KeyCode::Alpha3) ? "Reverse"
                                                             : nullptr;
  GameObject* target = shifter.get();
  if (!message || !target) return;
  // The selector looks for its vehicle when it starts, which may be before the set-up chose one.
  if (auto* g = target->GetComponent<GearShifter>(); g && !g->myCar)
    if (GameObject* player = GameObject::FindWithTag("Player"))
      g->myCar = player->GetComponent<TolvaCarControllerV2>();
  // Sent last, so the selector already has its vehicle when it handles the message.
  target->SendMessage(message);
}

REGISTER_COMPONENT(FollowActiveVehicle);
REGISTER_COMPONENT(DriveModeKeys);
