/*
 * Drives the rescue story's steps from trigger entries. A player trigger latches a flag so that
 * later entries do nothing, finds its scene objects by name or by place in the hierarchy, then
 * switches, moves or releases them; the rock fall and the hand-over leave their delayed half to a
 * coroutine. The bleed timer runs from its own Update instead, and reaches the level's outcome
 * through the shared end flags. A missing object is logged and ends the step, or just the part
 * that needs it.
 */
#include "game/missions/Story.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"

using namespace engine;

namespace {

GameObject* Named(const char* who, const char* name) {
  GameObject* o = GameObject::Find(name);
  if (!o) Log::Error(who, ": no \"", name, "\"");
  return o;
}

// The first child of a named object, or null with an error.
GameObject* FirstChildOf(const char* who, const char* name) {
  GameObject* o = Named(who, name);
  if (!o) return nullptr;
  if (o->transform()->childCount() == 0) {
    Log::Error(who, ": \"", name, "\" has no child to switch on");
    return nullptr;
  }
  return o->transform()->GetChild(0)->gameObject();
}

}  // namespace

void TarikBleeds::Awake() {
  // Keeps the scene's starting value as the full width of the bar: from 60 s, 15 s left draws it
  // at 0.25.
  BleedStart = Bleeding;
  ShowBar();
}

void TarikBleeds::Update() {
  // The clamp lands on exactly 0, which the equality test below relies on.
  Bleeding = std::max(Bleeding - Time::deltaTime(), 0.0f);
  if (Bleeding == 0) {
    // The flags are looked up only once the timer is empty, and a failed lookup is remembered so
    // that it is not repeated.
    if (!menu_ && !menuMissing_) {
      menu_ = level_end::Flags("TarikBleeds");
      menuMissing_ = !menu_;
    }
    if (menu_ && !menu_->GameFinished) menu_->GameFailed = true;
  }
  ShowBar();
}

void TarikBleeds::ShowBar() {
  if (!BleedIcon) return;
  // A timer set to 0 in the scene has nothing to show, not a bar of NaN width.
  float left = BleedStart > 0 ? Bleeding / BleedStart : 0.0f;
  Vector3 s = BleedIcon->localScale();
  BleedIcon->SetLocalScale({left, s.y, s.z});
}

void LevelTarikSave::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  if (!Return) {
    if (GameObject* display = FirstChildOf("LevelTarikSave", "BleedCanvas")) display->SetActive(true);
    return;
  }
  Transform* parent = transform()->parent();
  Transform* g = parent ? parent->parent() : nullptr;
  // Both halves are confirmed before either is switched, so the mission is never left with neither
  // one on.
  if (!g || g->childCount() < 2) {
    Log::Error("LevelTarikSave: the return trigger's grandparent has no two halves to swap");
    return;
  }
  // The second half on, then the first, which usually holds this trigger, off.
  g->GetChild(1)->gameObject()->SetActive(true);
  g->GetChild(0)->gameObject()->SetActive(false);
}

void FellRockTarik::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || once) return;
  // Latched before the lookups: a scene without the rock logs its error once and later entries
  // stay silent.
  once = true;
  GameObject* rock = Named("FellRockTarik", "DusecekKaya");
  Rigidbody* body = rock ? rock->GetComponent<Rigidbody>() : nullptr;
  if (!body) {
    if (rock) Log::Error("FellRockTarik: no rigid body on \"DusecekKaya\"");
    return;
  }
  // Set only after the body is found, so the camera does not shake for a rock that cannot fall. A
  // missing sound, below, is logged but stops nothing.
  shake = true;
  rock_ = body;
  body->isKinematic = false;
  if (AudioSource* sound = rock->GetComponent<AudioSource>())
    sound->Play();
  else
    Log::Error("FellRockTarik: no sound source on \"DusecekKaya\"");
  shaker = kShake;
  StartCoroutine(Settle());
}

Routine FellRockTarik::Settle() {
  co_await WaitForSeconds(kFallSeconds);
  shake = false;
  // Tested again because the rock may have gone during the wait.
  if (rock_) rock_->isKinematic = true;
}

void FellRockTarik::Update() {
  if (!shake) return;
  level_ops::ShakeCamera(shaker);
  // From 0.15 the amplitude reaches 0 after 1.5 s; for the rest of the 5 s the shake is still
  // called, with amplitude 0.
  shaker = std::max(shaker - Time::deltaTime() / 10, 0.0f);
}

void TarikJipCekici::Start() {
  cable_ = GetComponent<LineRenderer>();
  if (!cable_) Log::Error("TarikJipCekici: no line renderer for the crane cable");
}

void TarikJipCekici::Update() {
  if (!Crane) Crane = crane_.Get();
  if (!once || !cable_ || !Car || !Crane) return;
  // Both ends are written again each frame, since the jeep and the crane can move after the
  // hook-up.
  cable_->SetPositionCount(2);
  cable_->SetPosition(0, Car->transform()->position());
  cable_->SetPosition(1, Crane->transform()->position());
}

void TarikJipCekici::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || once) return;
  Rigidbody* jeep = Car ? Car->GetComponent<Rigidbody>() : nullptr;
  ConfigurableJoint* joint = Car ? Car->GetComponent<ConfigurableJoint>() : nullptr;
  Rigidbody* vehicle = other->GetComponent<Rigidbody>();
  // Unlike the other triggers, this one latches only after everything is found, so a failed entry
  // can be tried again.
  if (!jeep || !joint || !vehicle) {
    Log::Error("TarikJipCekici: ", !Car     ? "Car is not set"
                                   : !jeep  ? "no rigid body on Car"
                                   : !joint ? "no configurable joint on Car"
                                            : "no rigid body on the entering vehicle");
    return;
  }
  jeep->isKinematic = false;
  myJoint = joint;
  joint->connectedBody = vehicle;
  joint->anchor = Vector3::zero();
  // Comes after the connected body and the anchor, so that the joint is set up with both new
  // values.
  joint->Reconfigure();
  once = true;
  GameObject* next = FirstChildOf("TarikJipCekici", "State3");
  // Without "State3" the jeep stays hooked, but the mist is left in place too.
  if (!next) return;
  next->SetActive(true);
  if (GameObject* mist = Named("TarikJipCekici", "KillThisMist")) Destroy(mist);
}

void TarikHemmt::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  Transform* parent = transform()->parent();
  if (!parent || parent->childCount() == 0) {
    Log::Error("TarikHemmt: no parent whose first child to switch on");
    return;
  }
  parent->GetChild(0)->gameObject()->SetActive(true);
  StartCoroutine(HandOver());
}

Routine TarikHemmt::HandOver() {
  co_await WaitForSeconds(1);
  // Everything the blacked-out step needs is found first, so that a missing piece changes nothing.
  const char* who = "TarikHemmt";
  Transform* marker = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
  if (!marker) Log::Error(who, ": no marker child to move the vehicle to");
  GameObject* cargo = FirstChildOf(who, "KasaHemmt");
  GameObject* jeep = Named(who, "JeepSink");
  VehicleControl* car = level_ops::PlayerVehicle(who);
  Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
  if (car && !body) Log::Error(who, ": no rigid body on the object tagged \"Player\"");
  // Blackout is asked last, and only when the other parts are there.
  if (!marker || !cargo || !jeep || !body || !level_ops::Blackout(who)) co_return;

  // The screen goes dark before the cargo, jeep and vehicle change, which hides the jump. It
  // clears 2.5 s after entry: 1 s of waiting above and 1.5 s below.
  level_ops::SetBlackout(who, 1);
  cargo->SetActive(true);
  Destroy(jeep);
  body->mass = kMass;
  level_ops::Teleport(who, marker);
  // Cleared after the move, so the vehicle does not carry its old speed away from the marker.
  body->SetVelocity(Vector3::zero());
  co_await WaitForSeconds(1.5f);
  level_ops::SetBlackout(who, 0);
}

void TrunkDestroyer::OnTriggerEnter(Collider* other) {
  if (other && other->gameObject()->CompareTag("Temporary")) other->gameObject()->SendMessage("DestroyNow");
}
