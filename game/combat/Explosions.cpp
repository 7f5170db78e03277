/*
 * Runs a one-time blast and a timed removal. The trigger only raises `Patlat`; Update turns it
 * into a single coroutine, which plays the sequence and finally sets the shake that Update fades
 * out. `Patlat` set in the scene starts the blast without a trigger.
 */
#include "game/combat/Explosions.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/common/LevelOps.h"

using namespace engine;

void ExplosionBig::Start() {
  if (Sounds.size() < 2) Log::Error(gameObject()->name, ": ExplosionBig needs a warning and a blast sound");
  if (!Sounds.empty()) warning_.Load(*this, Sounds[0]);
  if (Sounds.size() >= 2) blast_.Load(*this, Sounds[1]);
}

void ExplosionBig::OnTriggerEnter(Collider* other) {
  if (level_ops::IsPlayer(other)) Patlat = true;
}

void ExplosionBig::Update() {
  if (Patlat && !Once) {
    Once = true;
    StartCoroutine(Blast());
  }
  if (Shaker > 0) {
    // The shake loses 0.2 per second, so the blast's 0.5 lasts 2.5 s.
    Shaker = std::max(0.0f, Shaker - Time::deltaTime() / 5);
    level_ops::ShakeCamera(Shaker);
  }
}

Routine ExplosionBig::Blast() {
  warning_.Play(*this);
  co_await WaitForSeconds(1.0f);
  blast_.Play(*this);
  if (transform()->childCount() > 0)
    transform()->GetChild(0)->gameObject()->SetActive(true);
  else
    Log::Error(gameObject()->name, ": ExplosionBig has no blast effect (first child)");
  co_await WaitForSeconds(0.1f);
  Shaker = 0.5f;
  Vector3 centre = transform()->position();
  for (const Ref<Rigidbody>& body : myObjects) {
    if (!body) continue;
    // A kinematic body ignores forces, so it has to be released before the push.
    body->isKinematic = false;
    body->AddExplosionForce(force * Time::deltaTime(), centre, radius);
  }
}

void Destroyer::Start() { StartCoroutine(Remove()); }

Routine Destroyer::Remove() {
  co_await WaitForSeconds(myTime);
  Destroy(gameObject());
}
