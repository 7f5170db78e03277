#include "game/combat/Explosions.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/common/LevelOps.h"

using namespace engine;

void ExplosionBig::OnTriggerEnter(Collider* other) {
  if (level_ops::IsPlayer(other)) Patlat = true;
}

void ExplosionBig::Update() {
  if (Patlat && !Once) {
    Once = true;
    StartCoroutine(Blast());
  }
  if (Shaker > 0) {
    Shaker = std::max(0.0f, Shaker - Time::deltaTime() / 5);
    level_ops::ShakeCamera(Shaker);
  }
}

Routine ExplosionBig::Blast() {
  if (Sounds.size() < 2) Log::Error(gameObject()->name, ": ExplosionBig needs a warning and a blast sound");
  if (!Sounds.empty()) level_ops::PlayOnce(*this, Sounds[0]);
  co_await WaitForSeconds(1.0f);
  if (Sounds.size() >= 2) level_ops::PlayOnce(*this, Sounds[1]);
  if (transform()->childCount() > 0)
    transform()->GetChild(0)->gameObject()->SetActive(true);
  else
    Log::Error(gameObject()->name, ": ExplosionBig has no blast effect (first child)");
  co_await WaitForSeconds(0.1f);
  Shaker = 0.5f;
  Vector3 centre = transform()->position();
  for (const Ref<Rigidbody>& body : myObjects) {
    if (!body) continue;
    body->isKinematic = false;
    body->AddExplosionForce(force * Time::deltaTime(), centre, radius);
  }
}

void Destroyer::Start() { StartCoroutine(Remove()); }

Routine Destroyer::Remove() {
  co_await WaitForSeconds(myTime);
  Destroy(gameObject());
}
