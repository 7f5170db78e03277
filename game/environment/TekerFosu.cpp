/*
 * Turns a wheel's speed and its contact with water into spray and a splashing loop. Start finds
 * the parts and prepares a paused audio source, the trigger callbacks count water contacts, and
 * Update combines that count with the volume test and applies what SprayFor returns. SprayFor
 * keeps no state, so its result depends on its arguments alone.
 */
#include "game/environment/TekerFosu.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/environment/EnvironmentClips.h"
#include "game/environment/WaterTrigger.h"
#include "game/vehicle/EngineHeat.h"

using namespace engine;

void TekerFosu::Start() {
  myCar = transform()->root()->gameObject()->GetComponent<Rigidbody>();
  myWheel = GetComponent<WheelCollider>();
  if (transform()->childCount() > 0)
    myPart = transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
  auto* source = gameObject()->AddComponent<AudioSource>();
  source->spatialBlend = 1.0f;
  source->minDistance = 2;
  source->maxDistance = 15;
  source->volume = 0;
  source->loop = true;
  // The splashing loop is the engine-heat model's wheel sound.
  if (GameObject* gui = GameObject::Find("GUIEngine"))
    if (auto* heat = gui->GetComponent<EngineHeat>()) source->clip = EnvironmentClip(heat->TekerSesi);
  // Update only pauses and unpauses, so the loop has to be started once here.
  source->Play();
  source->Pause();  // silent until the wheel turns in water
  AS = source;
  if (ParticleSystem* spray = myPart.get()) spray->Stop();
}

void TekerFosu::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->CompareTag("Water")) ++touching_;
}

void TekerFosu::OnTriggerExit(Collider* other) {
  if (other->gameObject()->CompareTag("Water") && touching_ > 0) --touching_;
}

TekerFosu::Spray TekerFosu::SprayFor(float rpm, bool inWater) {
  float r = std::fabs(rpm);
  // A wheel that only creeps (suspension settling) stands still: silent, so its loop can pause.
  if (!inWater || r < 0.5f) return {};
  // At 40 rpm this gives speed 2.5, size 1 and volume 1; just under 80 rpm size and volume come
  // close to 2.
  if (r < 80) return {r / 80 * 5, r / 40, r / 40};
  return {5, 1, 1};
}

void TekerFosu::Update() {
  Vector3 centre = transform()->position();
  // The wheel's pose replaces the object's position, which remains the fallback when there is no
  // wheel collider.
  if (WheelCollider* w = myWheel.get()) w->GetWorldPose(&centre, nullptr);
  GetIn = touching_ > 0 || WaterTrigger::Contains(centre);
  float r = myWheel ? std::fabs(myWheel->rpm()) : 0.0f;
  auto [speed, size, volume] = SprayFor(r, GetIn);
  if (ParticleSystem* spray = myPart.get()) {
    spray->startSpeed = speed;
    spray->startSize = size;
    if (size > 0 && !spray->isPlaying())
      spray->Play();
    else if (size == 0 && spray->isPlaying())
      spray->Stop();
  }
  if (AudioSource* s = AS.get()) {
    // SprayFor goes above 1 between 40 and 80 rpm, so the volume is capped here.
    s->volume = std::min(volume, 1.0f);
    if (GetIn && r >= 80) s->pitch = 1;
    if (volume > 0)
      s->UnPause();
    else
      s->Pause();
  }
}

void TekerFosurdat::OnTriggerStay(Collider* other) { Log::Info(other->gameObject()->tag); }
