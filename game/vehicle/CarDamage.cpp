/*
 * Runs the vehicle's hit points and the bar that shows them. BulletTime only lowers CarDamages;
 * the next Update floors the value at 1, scales this object's width to CarDamages / CarFull and,
 * on reaching 1, calls CarKiller once. CarKiller acts on the object tagged "Player", not on this
 * one, and leaves the level's failure to a coroutine.
 */
#include "game/vehicle/CarDamage.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/LevelEnd.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

void CarDamage::Start() {
  // A bar of no hit points would divide by zero and destroy the vehicle at once.
  if (CarDamages < 1) {
    Log::Error("CarDamage: CarDamages ", CarDamages, " is below 1; taking 1");
    CarDamages = 1;
  }
  CarFull = CarDamages;
  // Loaded now, so the frame of the explosion reads no file.
  if (!Explo.path.empty()) {
    std::string error;
    explo_ = AudioClip::Load(AudioSource::contentRoot + "/" + Explo.path, &error);
    if (!explo_) Log::Error("CarDamage: ", error);
  }
}

void CarDamage::Update() {
  // The floor makes the equality test below dependable: 2.5 points go 1.5, 0.5, and are then
  // raised to exactly 1. It also keeps the bar from shrinking to zero or turning negative.
  if (CarDamages < 1) CarDamages = 1;
  Vector3 s = transform()->localScale();
  transform()->SetLocalScale({CarDamages / CarFull, s.y, s.z});
  if (CarDamages == 1 && !Once) {
    Once = true;
    CarKiller();
  }
}

void CarDamage::CarKiller() {
  GameObject* player = GameObject::FindWithTag("Player");
  if (!player) {
    Log::Error("CarDamage: no object tagged \"Player\" to destroy");
    return;
  }
  // Effects and blast share this one position; the blast centre lies one unit lower and one back,
  // so the push is mainly upward.
  Vector3 at = player->transform()->position();
  if (Expor) Instantiate(Expor, at, Quaternion::identity());
  if (Fire)
    if (GameObject* fire = Instantiate(Fire, at, Quaternion::identity()))
      fire->transform()->SetParent(player->transform());
  if (auto* body = player->GetComponent<Rigidbody>())
    body->AddExplosionForce(Time::deltaTime() * 45000000.0f, at - Vector3{0, 1, 1}, 20);
  if (auto* car = player->GetComponent<TolvaCarControllerV2>()) car->canControl = false;
  if (auto* source = GetComponent<AudioSource>(); source && explo_) source->PlayOneShot(explo_);
  StartCoroutine(FailLater());
}

Routine CarDamage::FailLater() {
  co_await WaitForSeconds(2);
  level_end::Fail("CarDamage");
}
