/*
 * Lets the player aim at a rock and blow it up. While the aimer is within `Distanc`, Update casts
 * a ray along it, shows the fire button on a hit and writes this rock into the button's target.
 * Explode, reached by the E key or a call from outside, runs once, since `Entered` then stops both
 * it and Update.
 */
#include "game/environment/ExplodableRocks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneBuilder.h"

using namespace engine;

void ExplodableRocks::ShowFireButton(bool show) {
  if (GameObject* fire = weaponFire_.Get(); fire && fire->transform()->childCount() > 0)
    fire->transform()->GetChild(0)->gameObject()->SetActive(show);
}

// The fire button's weapon code lives in a folder this one may not include, so its target is written by
// the field's scene name.
void ExplodableRocks::BecomeWeaponTarget() {
  GameObject* buttons = fireButtons_.Get();
  if (!buttons) return;
  for (auto& c : buttons->components()) {
    if (!c || c->type().name != "FireWeapon") continue;
    // The field is found by its name as text, so renaming `Destroys` in FireWeapon would break the
    // link without a compile error.
    const FieldInfo* field = c->type().FindField("Destroys");
    if (field && field->kind == FieldKind::ObjectRef && !field->list)
      field->write(*c, {FieldValue(static_cast<Object*>(gameObject()))});
    return;
  }
}

void ExplodableRocks::Update() {
  if (Entered) return;
  if (Input::GetKeyDown(KeyCode::E)) {
    Explode();
    return;
  }
  Transform* aimer = Aimer.get();
  if (!aimer || Vector3::Distance(transform()->position(), aimer->position()) >= Distanc) return;
  RaycastHit hit;
  bool onRock = Physics::Raycast(aimer->position(), aimer->forward(), &hit) && hit.gameObject == gameObject();
  ShowFireButton(onRock);
  if (onRock) {
    aimed_ = this;
    BecomeWeaponTarget();
  } else if (aimed_ == this) {
    aimed_.reset();
  }
  int aim = onRock ? 1 : -1;
  // `lastAim_` limits the log to changes of aim instead of a line every frame.
  if (aim != lastAim_) Log::Info(onRock ? "y" : "n");
  lastAim_ = aim;
}

void ExplodableRocks::Explode() {
  if (Entered) return;
  Entered = true;
  if (aimed_ == this) aimed_.reset();
  ShowFireButton(false);
  // Only the renderer and the colliders go off; the object itself stays active so that its sound
  // source can play.
  if (auto* r = GetComponent<MeshRenderer>()) r->SetEnabled(false);
  for (Collider* c : gameObject()->GetComponents<Collider>()) c->SetEnabled(false);
  Vector3 at = transform()->position();
  if (ExploParticle) Instantiate(ExploParticle, at, transform()->rotation());
  if (auto* sound = GetComponent<AudioSource>()) {
    sound->loop = false;
    sound->Play();
  }
  for (auto& ref : Parts)
    if (Rigidbody* part = ref.get()) {
      // A kinematic body does not respond to forces, so each part is released before it is pushed.
      part->isKinematic = false;
      part->AddExplosionForce(ExplosionForce * Time::deltaTime(), at, 20);
    }
}

// The child count is tested before GetChild(0), so a "Patlat" object without children is left
// alone.
void OnthrRock::OnCollisionEnter(const Collision& collision) {
  GameObject* o = collision.gameObject;
  if (o && o->name == "Patlat" && o->transform()->childCount() > 0)
    o->transform()->GetChild(0)->gameObject()->SetActive(true);
}
