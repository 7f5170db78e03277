/*
 * Places a foam and a splash effect on the water in front of the vehicle. The trigger callbacks
 * only record who is inside; Update does the moving, and calls Park once when the vehicle has left
 * or no longer exists. `parked_` keeps Park from repeating every frame.
 */
#include "game/environment/WaterInParticle.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {
void Show(Transform* t, bool on) {
  // Switches the object only when its state differs, since Update asks for this every frame.
  if (t && t->gameObject()->activeSelf() != on) t->gameObject()->SetActive(on);
}
}  // namespace

void WaterInParticle::Start() {
  if (!Girdi) Park();
}

void WaterInParticle::OnTriggerEnter(Collider* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Player")) return;
  Girdi = true;
  Player = o->transform();
  Speeder = other->attachedRigidbody() ? other->attachedRigidbody() : o->GetComponent<Rigidbody>();
}

void WaterInParticle::OnTriggerExit(Collider* other) {
  if (other->gameObject()->CompareTag("Player")) Girdi = false;
}

void WaterInParticle::Park() {
  if (Transform* foam = MyFoam.get()) {
    foam->SetPosition(Vector3::zero());
    Show(foam, false);
  }
  if (Transform* splash = MySplash.get()) {
    // Detached from the car, or it would go on moving with it while parked.
    splash->SetParent(nullptr);
    splash->SetPosition(Vector3::zero());
    Show(splash, false);
  }
  parked_ = true;
}

void WaterInParticle::Update() {
  Transform* car = Player.get();
  if (!Girdi || !car) {
    if (!parked_) Park();
    return;
  }
  parked_ = false;
  float h = transform()->position().y;
  Vector3 at = car->position();
  Vector3 ahead = car->forward();
  if (Transform* foam = MyFoam.get()) {
    Show(foam, true);
    float speed = Speeder ? Speeder->velocity().Magnitude() : 0.0f;
    Vector3 p = at + ahead * speed;
    // The height comes from the zone, not the car. For a car at z 10 heading along +Z at 8 m/s,
    // the foam sits at z 18 and the splash at z 15.
    foam->SetPosition({p.x, h, p.z});
  }
  if (Transform* splash = MySplash.get()) {
    Show(splash, true);
    if (splash->parent() != car) splash->SetParent(car);
    Vector3 p = at + ahead * 5.0f;
    splash->SetPositionAndRotation({p.x, h, p.z}, car->rotation());
  }
}
