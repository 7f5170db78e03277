/*
 * Passes a physics body's hit on a tree group to its direct children as "Get", which gives each
 * Yapraklar a new random limit and switches its Update back on.
 */
#include "game/environment/Agaclar.h"

#include "engine/core/Random.h"
#include "engine/physics/PhysicsTypes.h"

using namespace engine;

void Agaclar::OnCollisionEnter(const Collision& collision) {
  if (!collision.rigidbody) return;
  Hit = true;
  for (Transform* child : transform()->children()) child->gameObject()->SendMessage("Get");
}

void Yapraklar::Get() {
  Ht = true;
  MyLimit = MyLStart = Random::Range(3.0f, 5.0f);
  if (!enabled()) SetEnabled(true);
}

void Yapraklar::Update() {
  if (!Ht || MyLimit <= 0 || MyLStart <= 0) {
    SetEnabled(false);  // calm: off the frame list until the next "Get"
    return;
  }
  float L = MyLimit;
  float u = 2.0f * static_cast<float>(Time::time()) * L / MyLStart;
  // PingPong runs from 0 to L, so the angle swings from -L to L: with L = 4, between -4 and 4
  // degrees.
  float a = 2.0f * Mathf::PingPong(u, L) - L;
  transform()->SetLocalEulerAngles({a, a, a});
  MyLimit = std::max(0.0f, MyLimit - Time::deltaTime());
  if (MyLimit == 0) transform()->SetLocalEulerAngles(Vector3::zero());
}
