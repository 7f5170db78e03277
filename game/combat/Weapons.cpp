/*
 * Player weapons that share one fire control. FireWeapon passes messages to a tagged weapon and a
 * target; BigCannon and MissileLauncher act on the control directly and run their shots as
 * coroutines. A missile steers itself after launch, and MissileTrigger starts a launcher found by
 * name when the player enters its zone.
 */
#include "game/combat/Weapons.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/LevelOps.h"

using namespace engine;

bool FirePressed() { return Input::GetKeyDown(KeyCode::F) || Input::GetKeyDown(JoystickButton(2)); }

void FireWeapon::Start() {
  GameObject* weapon = GameObject::FindWithTag("Weapon");
  if (!weapon) {
    // Without a tagged weapon in the scene the whole object goes, not just this component.
    Destroy(gameObject());
    return;
  }
  Fire = weapon;
}

void FireWeapon::Update() {
  if (!FirePressed()) return;
  if (GameObject* target = Destroys.get()) target->SendMessage("Explode");
}

// Unlike the key press in Update, which reaches only the target, this also sends "Fire" to the
// weapon.
void FireWeapon::Fires() {
  if (GameObject* weapon = Fire.get()) weapon->SendMessage("Fire");
  if (GameObject* target = Destroys.get()) target->SendMessage("Explode");
}

void BigCannon::Start() {
  blast_.Load(*this, FireSound);
  if (!Namlu) Log::Error(transform()->root()->gameObject()->name, " Silahı namlu tanımlanmadı");
}

void BigCannon::Update() {
  if (FirePressed()) Fire();
  // Barrel return and shake run only during the 4 s reload, which is ample for both.
  if (!FiredIt) return;
  float dt = Time::deltaTime();
  if (Namlu) {
    Vector3 p = Namlu->localPosition();
    float d = p.Magnitude();
    float step = dt / 50;
    // The barrel slides home at 0.02 units per second, so the recoil of 0.01469 takes about 0.73
    // s. Snapping to zero on the last step avoids overshoot and a division by zero.
    Namlu->SetLocalPosition(d <= step ? Vector3::zero() : p - p * (step / d));
  }
  level_ops::ShakeCamera(Shaker);
  Shaker += (0 - Shaker) * std::min(1.0f, std::max(0.0f, 5 * dt));
}

void BigCannon::Fire() {
  if (FiredIt) return;
  if (!Namlu) {
    Log::Error(transform()->root()->gameObject()->name, " Silahı namlu tanımlanmadı");
    return;
  }
  StartCoroutine(Shot());
}

Routine BigCannon::Shot() {
  if (myParts) myParts->Play();
  // Used without a check because Fire has already refused a cannon with no barrel.
  Namlu->SetLocalPosition(Vector3(0, 0, -0.01469f));
  Shaker = 0.4f;
  FiredIt = true;
  Transform* root = transform()->root();
  if (Rigidbody* body = root->gameObject()->GetComponent<Rigidbody>()) {
    // The kick is one physics step's force; on a vehicle of a few tonnes the full force would throw it
    // back at over 100 km/h, so it gives at most kMaxRecoil of speed.
    float force = 200000000.0f * Time::deltaTime();
    // Speed gained in one step is force × step / mass, solved here for force. With 2000 kg and a
    // 0.02 s step the cap is 100000 × kMaxRecoil.
    float cap = body->mass * kMaxRecoil / Time::fixedDeltaTime();
    body->AddForce(-root->forward() * std::min(force, cap));
  }
  blast_.Play(*this);
  co_await WaitForSeconds(4.0f);
  if (myParts) myParts->Stop();
  FiredIt = false;
}

void MissileLauncher::Start() { launch_.Load(*this, LaunchSound); }

void MissileLauncher::Update() {
  if (FirePressed()) Fire();
}

void MissileLauncher::Fire() {
  if (Dots.empty() || !Missile) {
    Log::Error(gameObject()->name, ": a salvo needs launch points and a missile");
    return;
  }
  StartCoroutine(Salvo());
}

Routine MissileLauncher::Salvo() {
  for (int i = 0; i < Count; ++i) {
    Transform* from = Dots[static_cast<size_t>(Random::Range(0, static_cast<int>(Dots.size())))].get();
    // Position and direction are drawn separately, so a missile may leave one point facing as
    // another does. An empty entry skips that missile but still takes its 0.4 s.
    Transform* facing = Dots[static_cast<size_t>(Random::Range(0, static_cast<int>(Dots.size())))].get();
    if (from && facing) {
      Instantiate(Missile, from->position(), facing->rotation(), transform());
      launch_.Play(*this);
    }
    co_await WaitForSeconds(0.4f);
  }
}

float Missile::Wobble(double gameTime) {
  // A triangle wave with a period of 10 s: 0 at 0 s, 5 at 5 s, 3 at 7 s. The remainder is taken in
  // double, so a long game time loses no precision.
  return 5.0f - std::fabs(static_cast<float>(std::fmod(gameTime, 10.0)) - 5.0f);
}

void Missile::Start() {
  Destroy(gameObject(), 5.0f);
  // The launch yaw is kept as the base; adding the wobble to the current yaw instead would pile it
  // up frame after frame.
  Sapma = transform()->localEulerAngles().y;
}

void Missile::Update() {
  float dt = Time::deltaTime();
  speed += (50 - speed) * std::min(1.0f, std::max(0.0f, dt));
  transform()->Translate(Vector3::forward() * (speed * dt), Transform::Space::Self);
  Vector3 e = transform()->localEulerAngles();
  transform()->SetLocalEulerAngles(Vector3(e.x, Sapma + Wobble(Time::time()), e.z));
}

void MissileTrigger::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  // Set before the search, so a missing launcher is reported once.
  Once = true;
  if (GameObject* launcher = GameObject::Find("car_roof_mod6B_Launcher"))
    launcher->SendMessage("FireNow");
  else
    Log::Error("MissileTrigger: no \"car_roof_mod6B_Launcher\"");
}
