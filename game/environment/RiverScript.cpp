/*
 * Trigger callbacks arm the river, move the marker and push bodies, while Update releases the
 * logs. `Starts` latches on the first entry and is not cleared here. `BornNow` then passes control
 * between Update and the NextLog coroutine, so one wait runs at a time.
 */
#include "game/environment/RiverScript.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneBuilder.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {
// Any part of the vehicle: its body's own object, or a collider below it, counts as the vehicle.
bool IsVehicle(GameObject* o, Rigidbody* body) {
  if (o->CompareTag("Player")) return true;
  if (!body) return false;
  GameObject* b = body->gameObject();
  return b->CompareTag("Player") || b->GetComponent<TolvaCarControllerV2>();
}
}  // namespace

void RiverScript::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->CompareTag("Player")) Starts = true;
}

void RiverScript::OnTriggerStay(Collider* other) {
  GameObject* o = other->gameObject();
  Rigidbody* body = other->attachedRigidbody();
  if (o->CompareTag("Player")) {
    if (Transform* marker = nehirci.get())
      marker->SetPositionAndRotation(o->transform()->position(), o->transform()->rotation());
    return;
  }
  // The vehicle's body can own a collider that lacks the tag, so the body's object is checked as
  // well.
  if (!body || IsVehicle(o, body) || body->isKinematic) return;
  body->AddForce(transform()->forward() * force * Time::deltaTime());
}

void RiverScript::Update() {
  if (!Starts || BornNow) return;
  // With no template or no start point nothing is made, yet the wait still runs.
  if (Trunk && BP) Instantiate(Trunk, BP->position(), BP->rotation());
  BornNow = true;
  StartCoroutine(NextLog());
}

Routine RiverScript::NextLog() {
  co_await WaitForSeconds(10.0f);
  BornNow = false;
}
