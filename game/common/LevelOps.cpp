/*
 * Finds the vehicle, the overlay or the camera afresh at each call and checks what an operation
 * needs before it changes anything. Calls on the player's vehicle go through PlayerVehicle or
 * PlayerBody and calls on the overlay through Blackout; these lookups log what is missing, so the
 * operations above them just return false.
 */
#include "game/common/LevelOps.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/common/LevelEnd.h"

using namespace engine;

namespace level_ops {

VehicleControl* PlayerVehicle(const char* who) {
  GameObject* player = GameObject::FindWithTag("Player");
  VehicleControl* car = player ? player->GetComponent<VehicleControl>() : nullptr;
  if (!car) Log::Error(who, ": no vehicle controller on the object tagged \"Player\"");
  return car;
}

namespace {

// The player's vehicle and its body, or null with one error line.
Rigidbody* PlayerBody(const char* who, VehicleControl*& car) {
  // `car` is filled in even when the body turns out to be missing, so callers test the returned
  // body: if it is not null, `car` is valid too.
  car = PlayerVehicle(who);
  if (!car) return nullptr;
  Rigidbody* body = car->GetComponent<Rigidbody>();
  if (!body) Log::Error(who, ": no rigid body on the object tagged \"Player\"");
  return body;
}

}  // namespace

bool Freeze(const char* who) {
  VehicleControl* car = PlayerVehicle(who);
  if (!car) return false;
  car->canControl = false;
  return true;
}

bool FreezeAndStop(const char* who) {
  VehicleControl* car = nullptr;
  Rigidbody* body = PlayerBody(who, car);
  if (!body) return false;
  car->canControl = false;
  body->SetVelocity(Vector3::zero());
  return true;
}

bool FreezeCollider(const char* who, Collider* other) {
  // A null collider and one without a controller end in the same error.
  VehicleControl* car = other ? other->GetComponent<VehicleControl>() : nullptr;
  if (!car) {
    Log::Error(who, ": no vehicle controller on the entering collider's object");
    return false;
  }
  car->canControl = false;
  return true;
}

bool Teleport(const char* who, Transform* marker) {
  if (!marker) {
    Log::Error(who, ": no marker to move the vehicle to");
    return false;
  }
  VehicleControl* car = nullptr;
  Rigidbody* body = PlayerBody(who, car);
  if (!body) return false;
  car->canControl = false;
  // Kinematic has to come before the two pose writes and go after them. Control is switched on at
  // the end whatever it was before, so a vehicle frozen earlier can be driven again after a
  // teleport.
  body->isKinematic = true;
  car->transform()->SetPosition(marker->position());
  car->transform()->SetRotation(marker->rotation());
  car->canControl = true;
  body->isKinematic = false;
  return true;
}

Image* Blackout(const char* who) {
  GameObject* panel = GameObject::Find("MenuDarkPanel");
  Image* image = panel ? panel->GetComponent<Image>() : nullptr;
  if (!image) Log::Error(who, ": no image on \"MenuDarkPanel\"");
  return image;
}

bool RaiseBlackout(const char* who) {
  Image* image = Blackout(who);
  if (!image) return false;
  // Sibling order decides what is drawn on top: the last sibling covers the others, the first lies
  // behind them.
  image->transform()->SetAsLastSibling();
  return true;
}

bool LowerBlackout(const char* who) {
  Image* image = Blackout(who);
  if (!image) return false;
  image->transform()->SetAsFirstSibling();
  return true;
}

bool SetBlackout(const char* who, float alpha) {
  Image* image = Blackout(who);
  if (!image) return false;
  image->color = Color(0, 0, 0, alpha);
  return true;
}

float FadeBlackout(Image* image, float target, float dt, float rate) {
  if (!image) return -1;
  // With the default rate and a dt of 0.02, a fade to black adds 0.02 and a fade to clear takes
  // off 0.06. From alpha 0.05 the latter would give -0.01, so the clamp below stops it exactly at
  // 0 and callers can compare the result with the target.
  if (rate <= 0) rate = target > image->color.a ? 1.0f : 3.0f;
  float a = image->color.a;
  float step = rate * dt;
  a = target > a ? std::min(target, a + step) : std::max(target, a - step);
  image->color = Color(0, 0, 0, a);
  return a;
}

bool IsPlayer(const Collider* other) { return other && other->gameObject()->CompareTag("Player"); }

// The routine holds the pointer `who`, not a copy of the text, across the wait, so the text must
// outlive it, as a string literal does. The menu is looked up only after the wait.
Routine SignalAfter(float seconds, const char* who, bool success) {
  co_await WaitForSeconds(seconds);
  if (success)
    level_end::Succeed(who);
  else
    level_end::Fail(who);
}

void PlayOnce(Component& owner, const AssetRef& clip) {
  // An empty path counts as no sound chosen and is not an error.
  if (clip.path.empty()) return;
  AudioSource* source = owner.GetComponent<AudioSource>();
  if (!source) {
    Log::Error(owner.gameObject()->name, ": no sound source to play ", clip.path);
    return;
  }
  std::string error;
  if (auto loaded = AudioClip::Load(AudioSource::contentRoot + "/" + clip.path, &error))
    source->PlayOneShot(loaded);
  else
    Log::Error(owner.gameObject()->name, ": ", error);
}

void ShakeCamera(float radius) {
  Camera* camera = Camera::main();
  if (!camera) return;
  Transform* t = camera->transform();
  // The offset is added to the camera's present position, so several shakes in one frame add up.
  t->SetPosition(t->position() + Random::insideUnitSphere() * radius);
}

}  // namespace level_ops
