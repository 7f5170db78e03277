/*
 * Covers enemy fire from the trigger zone to the driver's fall. TurretArea raises `Fire`, and the
 * turret then keeps itself going through Rearm until `Stop` is set. Each bullet finds its hit by a
 * physics contact or by its own sweep, and both end in Hit. A hit on a driver part sends "KillMe"
 * to the hips, where JointCleaner destroys the hinges; DriverBody notices the missing hinges and
 * gives those parts their weight back.
 */
#include "game/combat/Turret.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"

using namespace engine;

Vector3 Turret::AimPoint(const Transform& target, Vector3 velocity) {
  return target.position() + target.forward() * velocity.Magnitude();
}

void Turret::Awake() { FindTarget(); }

void Turret::Start() { shot_.Load(*this, myClip); }

void Turret::FindTarget() {
  if (myTarget) return;
  if (GameObject* player = GameObject::FindWithTag("Player")) myTarget = player->GetComponent<Rigidbody>();
}

void Turret::Update() {
  if (!Fire) return;
  // The level set-up may wake the vehicle after the turret: it is looked up again at the first shot.
  FindTarget();
  // Aiming comes before the shot because the bullet copies the gun's rotation.
  if (myTarget) transform()->LookAt(AimPoint(*myTarget->transform(), myTarget->velocity()));
  if (Bullet) Instantiate(Bullet, transform()->position(), transform()->rotation());
  Fire = false;
  shot_.Play(*this);
  StartCoroutine(Rearm());
}

Routine Turret::Rearm() {
  co_await WaitForSeconds(0.125f);
  // `Stop` is read only after the wait, so leaving the zone during it cancels the next shot.
  if (!Stop) Fire = true;
}

void TurretArea::OnTriggerEnter(Collider* other) {
  // `Once` means the player is inside: a vehicle's further colliders change nothing on entry, and
  // the first one to leave clears it.
  if (!level_ops::IsPlayer(other) || Once || !myTurret) return;
  Once = true;
  myTurret->Fire = true;
  myTurret->Stop = false;
}

void TurretArea::OnTriggerExit(Collider* other) {
  if (!level_ops::IsPlayer(other) || !Once || !myTurret) return;
  Once = false;
  myTurret->Stop = true;
}

void Bullet::Start() {
  Vector3 e = transform()->localEulerAngles();
  // The scatter must be applied before the force, which pushes along the scattered forward
  // direction.
  e.x += Random::Range(-8.0f, 8.0f);
  e.z += Random::Range(-8.0f, 8.0f);
  transform()->SetLocalEulerAngles(e);
  if (Rigidbody* body = GetComponent<Rigidbody>())
    body->AddForce(transform()->forward() * (Force * Time::deltaTime()));
  Destroy(gameObject(), 5.0f);
}

namespace {
Quaternion Turned(Quaternion r) { return r * Quaternion::Euler(0, 180, 0); }
}  // namespace

// Sweeps from the last checked position to the present one. The first call only records a
// position, as there is no earlier one to sweep from.
void Bullet::FixedUpdate() {
  if (hit_) return;
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body) return;
  Vector3 now = body->position();
  Vector3 point;
  if (GameObject* crossed = swept_ ? Crossed(now, &point) : nullptr) {
    transform()->SetPosition(point);
    Hit(crossed);
    return;
  }
  from_ = now;
  swept_ = true;
}

GameObject* Bullet::Crossed(Vector3 to, Vector3* point) const {
  Vector3 way = to - from_;
  float length = way.Magnitude();
  // A bullet that has hardly moved gives no usable direction, and dividing by its length could
  // divide by zero.
  if (length < 1e-4f) return nullptr;
  RaycastHit hit;
  bool triggers = Physics::queriesHitTriggers;
  // The switch is global to physics queries, so its former value is put back right after the cast.
  Physics::queriesHitTriggers = false;  // zones are no obstacle
  bool met = Physics::Raycast(from_, way / length, &hit, length);
  Physics::queriesHitTriggers = triggers;
  Rigidbody* own = GetComponent<Rigidbody>();
  // The ray can meet the bullet's own body, which is no hit.
  if (!met || (own && hit.rigidbody == own)) return nullptr;
  *point = hit.point;
  // The body's object is preferred to the collider's, so a driver part is recognised by the name
  // of the object that holds its body.
  return hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider ? hit.collider->gameObject() : nullptr;
}

void Bullet::OnCollisionEnter(const Collision& collision) {
  if (hit_) return;
  GameObject* hit = collision.rigidbody  ? collision.rigidbody->gameObject()
                    : collision.collider ? collision.collider->gameObject()
                                         : nullptr;
  // The step that brought it here may have passed through something first.
  Vector3 point;
  // The sweep wins only if it met a different object; the bullet then moves back to that point, so
  // the effect appears there.
  if (GameObject* crossed = swept_ ? Crossed(transform()->position(), &point) : nullptr;
      crossed && crossed != hit) {
    transform()->SetPosition(point);
    hit = crossed;
  }
  Hit(hit);
}

// Both callers test `hit_` first, so a bullet takes effect once. They also place the bullet
// beforehand, since its position and reversed rotation become those of the hole or effect.
void Bullet::Hit(GameObject* hit) {
  hit_ = true;
  Vector3 at = transform()->position();
  Quaternion facing = Turned(transform()->rotation());
  Transform* root = hit ? hit->transform()->root() : nullptr;
  if (root && root->gameObject()->CompareTag("Player")) {
    if (hit->name.find("mixamorig") != std::string::npos) {
      if (GameObject* hips = GameObject::Find("mixamorig:Hips"))
        hips->SendMessage("KillMe");
      else
        Log::Error("Bullet: no \"mixamorig:Hips\"");
    }
    // Parented to the part that was hit, so the hole moves with it.
    if (!Holes.empty() && Holes[0]) Instantiate(Holes[0], at, facing, hit->transform());
    if (Rigidbody* body = root->gameObject()->GetComponent<Rigidbody>())
      body->AddForce(transform()->forward() * (5000 * Time::deltaTime()));
    if (GameObject* damage = GameObject::Find("CarDamage"))
      damage->SendMessage("BulletTime");
    else
      Log::Error("Bullet: no \"CarDamage\"");
  } else if (Holes.size() >= 3) {
    // The upper bound is excluded: entries 1 and 2 serve other surfaces, while entry 0 is the hole
    // for the player's vehicle.
    const TemplateRef& effect = Holes[static_cast<size_t>(Random::Range(1, 3))];
    if (effect) Instantiate(effect, at, facing);
  } else {
    Log::Error("Bullet: Holes needs three entries");
  }
  Destroy(gameObject());
}

void DriverBody::Awake() {
  Physics::IgnoreLayerCollision(kLayer, LayerMask::kVehicle);
  Physics::IgnoreLayerCollision(kLayer, LayerMask::kWheel);
  Physics::IgnoreLayerCollision(kLayer, kLayer);
  // The third argument is false for the driver's layer alone, so the seat ignores the other 31
  // layers, its own included.
  for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(kSeatLayer, layer, layer != kLayer);
  Rigidbody* vehicle = nullptr;
  for (Transform* t = transform()->parent(); t && !vehicle; t = t->parent())
    vehicle = t->gameObject()->GetComponent<Rigidbody>();
  if (!vehicle) Log::Warning(gameObject()->name, ": no vehicle body above the driver");
  std::vector<Transform*> parts{transform()};
  // `parts` grows while it is walked, so the loop goes by index: push_back may move the storage
  // and would invalidate iterators.
  for (size_t i = 0; i < parts.size(); ++i) {
    GameObject* part = parts[i]->gameObject();
    Rigidbody* own = part->GetComponent<Rigidbody>();
    if (own && own->isKinematic) {
      part->layer = kSeatLayer;  // its colliders below join its body, on its layer
      continue;
    }
    part->layer = kLayer;
    HingeJoint* hinge = part->GetComponent<HingeJoint>();
    if (hinge && !hinge->connectedBody) hinge->connectedBody = vehicle;
    // Only bodies that had gravity are remembered, so a part set up without it does not gain it
    // later.
    if (Rigidbody* body = part->GetComponent<Rigidbody>(); body && hinge && body->useGravity) {
      body->useGravity = false;
      seated_.push_back(body);
    }
    for (Transform* child : parts[i]->children()) parts.push_back(child);
  }
}

void DriverBody::Update() {
  // An entry leaves the list once its body is gone or its hinge has gone, so gravity is given back
  // once per part. The wake-up is needed because a sleeping body would not start to fall.
  std::erase_if(seated_, [](const Ref<Rigidbody>& body) {
    if (!body) return true;
    if (body->gameObject()->GetComponent<HingeJoint>()) return false;
    body->useGravity = true;
    body->WakeUp();
    return true;
  });
}

void JointCleaner::Release(Transform* node, Rigidbody* vehicle) {
  for (Transform* child : node->children()) Release(child, vehicle);
  if (HingeJoint* hinge = node->gameObject()->GetComponent<HingeJoint>()) {
    hinge->connectedBody = vehicle;
    if (vehicle) Destroy(hinge);
  }
}

// Hinges are sought from this object downwards, while the vehicle's body is taken from the root.
// The delayed level signal runs as a coroutine on this component.
void JointCleaner::KillMe() {
  Rigidbody* vehicle = transform()->root()->gameObject()->GetComponent<Rigidbody>();
  Release(transform(), vehicle);
  StartCoroutine(level_ops::SignalAfter(3.0f, "JointCleaner", false));
}
