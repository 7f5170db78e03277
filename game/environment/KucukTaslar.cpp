/*
 * Times how long the wheel turns forward and, past a random limit, frees the first child and
 * destroys its own object.
 */
#include "game/environment/KucukTaslar.h"

#include "engine/core/Random.h"
#include "game/environment/TekerScripti.h"

using namespace engine;

void KucukTaslar::Start() { myLimit = static_cast<float>(Random::Range(5, 15)); }

void KucukTaslar::Update() {
  if (released_) return;
  Transform* t = transform();
  if (!myWheel) {
    if (Transform* p = t->parent(); p && p->parent())
      if (auto* wheel = p->parent()->gameObject()->GetComponent<TekerScripti>()) myWheel = wheel->myWheel;
    return;
  }
  if (myWheel->rpm() > 10) myTimer += Time::deltaTime();
  if (myTimer > myLimit && t->childCount() > 0) {
    Transform* stone = t->GetChild(0);
    stone->gameObject()->SetActive(true);
    // Moved out first: destroying this object would take a child still under it along.
    stone->SetParent(t->parent());
    released_ = true;
    Destroy(gameObject());
  }
}
