#include "game/environment/destroyAfter.h"

#include "engine/physics/Collider.h"

using namespace engine;

void destroyAfter::Update() {
  if (gone_) return;
  timer += Time::deltaTime();
  Transform* t = transform();
  // With fewer than three children there is no trunk to drop; the countdown goes on regardless.
  if (t->childCount() > 2 && timer > 5)
    if (auto* capsule = t->GetChild(2)->gameObject()->GetComponent<CapsuleCollider>()) Destroy(capsule);
  if (timer >= destroyTime) {
    gone_ = true;
    Destroy(gameObject());
  }
}
