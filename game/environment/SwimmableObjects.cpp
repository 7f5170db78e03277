/*
 * Counts the water volumes the object is in; entering the first saves the dry drags, and leaving
 * the last restores them.
 */
#include "game/environment/SwimmableObjects.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

void SwimmableObjects::OnTriggerEnter(Collider* other) {
  if (!other->gameObject()->CompareTag("Water")) return;
  auto* body = GetComponent<Rigidbody>();
  // A second, overlapping volume stops here, or the water drags would be saved as the dry ones.
  if (!body || volumes_++ > 0) return;
  dryDrag_ = body->drag;
  dryAngularDrag_ = body->angularDrag;
  body->useGravity = false;
  // A body with more drag than water gives keeps it: 2 stays 2.
  body->drag = std::max(body->drag, kWaterDrag);
  body->angularDrag = std::max(body->angularDrag, kWaterAngularDrag);
}

void SwimmableObjects::OnTriggerExit(Collider* other) {
  if (!other->gameObject()->CompareTag("Water") || volumes_ == 0) return;
  auto* body = GetComponent<Rigidbody>();
  if (!body || --volumes_ > 0) return;
  body->useGravity = true;
  body->drag = dryDrag_;
  body->angularDrag = dryAngularDrag_;
}

void SwimmableObjects::DestroyNow() {
  auto* box = GetComponent<BoxCollider>();
  if (!box) return;
  Destroy(box);
  Destroy(gameObject(), 3.0f);
}
