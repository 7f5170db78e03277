/*
 * Switches the player's vehicle between three drive modes. Normal, High and Reverse each write a
 * full set of drive flags into the controller, whose next physics step acts on them, and then
 * share Switched for the knob, a random click and the camera message. Without a vehicle the flags
 * are skipped but the knob still moves.
 */
#include "game/vehicle/GearShifter.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

void GearShifter::Start() {
  myCar = TolvaCarControllerV2::OfPlayer();
  if (!myCar) Log::Error("GearShifter: no vehicle controller on the object tagged \"Player\"");
}

TolvaCarControllerV2* GearShifter::Car() {
  // A selector that started before the level set-up chose the vehicle finds it on its first switch.
  if (!myCar) myCar = TolvaCarControllerV2::OfPlayer();
  return myCar.get();
}

void GearShifter::Normal() {
  if (TolvaCarControllerV2* car = Car()) {
    // The enum and the two flags must agree: the controller's Start derives the flags from the
    // enum, so a switch made before that Start would otherwise be lost.
    car->_wheelTypeChoise = TolvaCarControllerV2::WheelType::FWD;
    car->EngineRPM = 0;
    car->rwd = false;
    car->fwd = true;
    car->automaticGear = true;
    car->reversing = false;
  }
  Switched(2, "Forward");
}

void GearShifter::High() {
  if (TolvaCarControllerV2* car = Car()) {
    car->EngineRPM = 0;
    car->automaticGear = false;
    // With automatic shifting off, the vehicle is held in its first gear.
    car->currentGear = 0;
    car->_wheelTypeChoise = TolvaCarControllerV2::WheelType::RWD;
    car->rwd = true;
    car->fwd = false;
    car->reversing = false;
  }
  Switched(1, "Forward");
}

void GearShifter::Reverse() {
  if (TolvaCarControllerV2* car = Car()) {
    car->_wheelTypeChoise = TolvaCarControllerV2::WheelType::RWD;
    car->rwd = true;
    car->fwd = false;
    car->reversing = true;
    car->EngineRPM = 0;
  }
  Switched(3, "Reverse");
}

void GearShifter::Switched(int marker, const char* cameraMessage) {
  Transform* t = transform();
  // The markers start at 1, so a child count above the marker also proves that child 0, the knob,
  // exists.
  if (t->childCount() > marker) t->GetChild(0)->SetPosition(t->GetChild(marker)->position());
  if (!myClips.empty()) {
    if (auto* source = GetComponent<AudioSource>()) {
      const AssetRef& pick = myClips[Random::Range(0, static_cast<int>(myClips.size()))];
      std::string error;
      if (auto clip = AudioClip::Load(AudioSource::contentRoot + "/" + pick.path, &error))
        source->PlayOneShot(clip);
      else
        Log::Error(error);
    }
  }
  if (GameObject* cam = GameObject::FindWithTag("CamObject")) cam->SendMessage(cameraMessage);
}

Routine StartWH::SwitchLater() {
  co_await WaitForSeconds(1.0f);
  // The selector is looked up after the wait, since it may have gone during that second.
  if (GearShifter* g = mygear.get()) g->gameObject()->SendMessage("High");
}
