#include "game/missions/Military.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Image.h"
#include "game/common/GameKeys.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {

constexpr const char* kSwap = "MilitaryATVtoSUV";

TolvaCarControllerV2* Atv() {
  GameObject* atv = GameObject::Find("ATV");
  TolvaCarControllerV2* car = atv ? atv->GetComponent<TolvaCarControllerV2>() : nullptr;
  if (!car) Log::Error(kSwap, ": no vehicle controller on \"ATV\"");
  return car;
}

}  // namespace

void MilitaryATVtoSUV::Start() {
  // A restart after the swap point continues in the second vehicle; Once stays down, so no fade runs.
  if (keys::atvtoSuv.Get() == 1) StartCoroutine(Swap());
}

void MilitaryATVtoSUV::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  StartCoroutine(Swap());
  keys::atvtoSuv.Set(1);
}

void MilitaryATVtoSUV::Update() {
  if (Once) level_ops::FadeBlackout(dark_.get(), Karart ? 1.0f : 0.0f, Time::deltaTime());
}

Routine MilitaryATVtoSUV::Swap() {
  if (!level_ops::RaiseBlackout(kSwap)) co_return;
  dark_ = level_ops::Blackout(kSwap);  // what the fade of every frame works on
  Karart = true;
  co_await WaitForSeconds(2);
  TolvaCarControllerV2* atv = Atv();
  if (!atv) co_return;
  atv->useAccelerometerForSteer = false;
  atv->steeringWheelControl = false;
  co_await WaitForSeconds(0.1f);

  // Everything the switch-over needs is found first, so that a scene lacking a part of it keeps the
  // ATV as it is rather than a vehicle half swapped.
  atv = Atv();
  if (!atv) co_return;
  Camera* camera = Camera::main();
  AudioListener* listener = camera ? camera->GetComponent<AudioListener>() : nullptr;
  if (!listener) {
    Log::Error(kSwap, ": no audio listener on the main camera");
    co_return;
  }
  GameObject* state = GameObject::Find("State6");
  if (!state || state->transform()->childCount() == 0) {
    Log::Error(kSwap, state ? ": \"State6\" has no child to switch on" : ": no \"State6\"");
    co_return;
  }
  GameObject* antonov = GameObject::Find("AntonovObj");
  AntonScript* anton = antonov ? antonov->GetComponent<AntonScript>() : nullptr;
  if (!anton) {
    Log::Error(kSwap, ": no AntonScript on \"AntonovObj\"");
    co_return;
  }
  if (!level_ops::Blackout(kSwap)) co_return;

  atv->canControl = false;
  listener->SetEnabled(false);
  state->transform()->GetChild(0)->gameObject()->SetActive(true);
  Karart = false;
  anton->Started = true;
  level_ops::LowerBlackout(kSwap);
  RenderSettings::fogDensity = 0;
}

void AntonScript::Update() {
  if (!Started) return;
  float dt = Time::deltaTime();
  Speed = Mathf::MoveTowards(Speed, roGo, 4 * dt);
  transform()->SetPosition(transform()->position() + transform()->forward() * (Speed * dt));
}

void AntonScript::OnTriggerEnter(Collider* other) {
  if (!other) return;
  if (other->gameObject()->CompareTag("Player")) {
    // The checkpoint is cleared only for a win the menu was told of.
    if (level_end::Succeed("AntonScript")) keys::atvtoSuv.Set(0);
  } else if (other->gameObject()->CompareTag("Temporary")) {
    level_end::FailUnlessWon("AntonScript");
  }
}
