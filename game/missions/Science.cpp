#include "game/missions/Science.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"
#include "game/missions/CameraRig.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {

constexpr const char* kQuake = "LevelScienceEarthQuake";
constexpr const char* kDrop = "LevelScienceTrailerDrop";

// The controller and body of the object tagged "Player", or false with an error naming `who`.
bool PlayerCar(const char* who, TolvaCarControllerV2*& car, Rigidbody*& body) {
  GameObject* player = GameObject::FindWithTag("Player");
  car = player ? player->GetComponent<TolvaCarControllerV2>() : nullptr;
  body = car ? car->GetComponent<Rigidbody>() : nullptr;
  if (!car) Log::Error(who, ": no vehicle controller on the object tagged \"Player\"");
  if (car && !body) Log::Error(who, ": no rigid body on the object tagged \"Player\"");
  return body != nullptr;
}

// A component of a named scene object, or null with an error naming `who`.
template <typename T>
T* OnNamed(const char* who, const char* name, const char* what) {
  GameObject* o = GameObject::Find(name);
  T* c = o ? o->GetComponent<T>() : nullptr;
  if (!o)
    Log::Error(who, ": no \"", name, "\"");
  else if (!c)
    Log::Error(who, ": no ", what, " on \"", name, "\"");
  return c;
}

Transform* Child(const char* who, Transform* t, int index) {
  if (t->childCount() > index) return t->GetChild(index);
  Log::Error(who, ": no child ", index, " on \"", t->gameObject()->name, "\"");
  return nullptr;
}

MeshCollider* ShakeRockMesh() { return OnNamed<MeshCollider>(kQuake, "ShakeRock", "mesh collider"); }

// The rock's three parts, all or none.
struct ShakeRock {
  MeshCollider* mesh = nullptr;
  Rigidbody* body = nullptr;
  AudioSource* sound = nullptr;
};

bool FindShakeRock(ShakeRock& rock) {
  rock.mesh = ShakeRockMesh();
  if (!rock.mesh) return false;
  rock.body = rock.mesh->GetComponent<Rigidbody>();
  rock.sound = rock.mesh->GetComponent<AudioSource>();
  if (!rock.body) Log::Error(kQuake, ": no rigid body on \"ShakeRock\"");
  if (!rock.sound) Log::Error(kQuake, ": no sound source on \"ShakeRock\"");
  return rock.body && rock.sound;
}

}  // namespace

void LevelScienceEarthQuake::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  StartCoroutine(Quake());
}

// Each step finds everything it uses before it changes anything, so a scene that lacks a part stops the
// sequence there, logged, with nothing of that step half done.
Routine LevelScienceEarthQuake::Quake() {
  Camera* camera = Camera::main();
  TolvaCarControllerV2* car = nullptr;
  Rigidbody* body = nullptr;
  if (!camera) Log::Error(kQuake, ": no main camera");
  if (!PlayerCar(kQuake, car, body) || !camera) co_return;
  camera->farClipPlane = 250;
  car->mobileController = false;
  // Without the on-screen controls the keyboard and a game controller still drive through the desktop
  // axes, and tyre forces would turn the vehicle on the spot; the vehicle is held as well.
  car->canControl = false;
  car->DragVal = 0;
  body->SetVelocity(Vector3::zero());
  body->constraints = kFreezePositionX | kFreezePositionZ;
  camera_rig::Disable(camera->gameObject(), "Kamera");
  camera_rig::Disable(camera->gameObject(), "SmoothFollow");
  co_await WaitForSeconds(4);

  Transform* view = Child(kQuake, transform(), 0);
  Transform* second = Child(kQuake, transform(), 1);
  GameObject* info = GameObject::Find("InfoText");
  Ref<AudioSource> rumble = GetComponent<AudioSource>();
  if (!info) Log::Error(kQuake, ": no \"InfoText\" for the warning");
  if (!rumble) Log::Error(kQuake, ": no sound source for the rumble");
  if (!view || !second || !info || !rumble) co_return;
  second->gameObject()->SetActive(true);
  view->gameObject()->SetActive(true);
  StartShake = true;
  info->SendMessage("LangThis", std::string("ShakeT"));
  rumble->Play();
  co_await WaitForSeconds(2);

  auto* erase = OnNamed<MeshCollider>(kQuake, "EraseRock", "mesh collider");
  MeshCollider* wobble = ShakeRockMesh();
  if (!erase || !wobble) co_return;
  erase->SetEnabled(false);
  // The rock wobbles as its collider swaps between its hull and its triangles.
  wobble->SetConvex(true);
  for (bool convex : {false, true, false}) {
    co_await WaitForSeconds(0.5f);
    if (!(wobble = ShakeRockMesh())) co_return;
    wobble->SetConvex(convex);
  }
  co_await WaitForSeconds(0.5f);

  ShakeRock rock;
  if (!FindShakeRock(rock)) co_return;
  rock.sound->Play();
  rock.mesh->SetConvex(true);
  rock.body->isKinematic = false;
  co_await WaitForSeconds(4);

  if (!level_end::Succeed(kQuake)) co_return;
  StartShake = false;
  if (rumble) rumble->Stop();
}

void LevelScienceEarthQuake::Update() {
  float dt = Time::deltaTime();
  Camera* camera = Camera::main();
  if (!camera) return;
  if (StartShake) {
    Shaker = Mathf::MoveTowards(Shaker, 0.1f, dt / 3);
    level_ops::ShakeCamera(Shaker);
  }
  if (Once && transform()->childCount() > 0) {
    Transform* cam = camera->transform();
    Transform* view = transform()->GetChild(0);
    float k = Mathf::Clamp01(dt);
    cam->SetPosition(Vector3::Lerp(cam->position(), view->position(), k));
    cam->SetRotation(Quaternion::Slerp(cam->rotation(), view->rotation(), k));
  }
}

// Everything the drop uses is looked up at entry, so a scene that lacks a part never leaves the player
// held behind a black screen.
void LevelScienceTrailerDrop::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  TolvaCarControllerV2* car = nullptr;
  Rigidbody* body = nullptr;
  bool found = PlayerCar(kDrop, car, body);
  found = Child(kDrop, transform(), 0) && Child(kDrop, transform(), 1) && found;
  if (!Darker) Log::Error(kDrop, ": Darker is not set"), found = false;
  if (!found || !level_ops::RaiseBlackout(kDrop)) return;
  body->isKinematic = true;
  car->mobileController = false;
  car->canControl = false;  // the keyboard and a game controller drive without the on-screen controls
  Dark = true;
  StartCoroutine(Drop(car));
}

Routine LevelScienceTrailerDrop::Drop(Ref<TolvaCarControllerV2> car) {
  co_await WaitForSeconds(3);

  Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
  if (!body || transform()->childCount() < 2) {
    Log::Error(kDrop, ": the vehicle or the drop's children went during the blackout");
    co_return;
  }
  // A towed trailer already gone (broken off on the way) leaves nothing to remove.
  if (RealTrailer)
    Destroy(RealTrailer.get());
  else
    Log::Warning(kDrop, ": no towed trailer to remove");
  Transform* marker = transform()->GetChild(1);
  car->transform()->SetPosition(marker->position());
  car->transform()->SetRotation(marker->rotation());
  body->isKinematic = false;
  transform()->GetChild(0)->gameObject()->SetActive(true);
  Dark = false;
  co_await WaitForSeconds(1);

  if (!car) {
    Log::Error(kDrop, ": the vehicle is gone");
    co_return;
  }
  car->mobileController = true;
  car->canControl = true;
  level_ops::LowerBlackout(kDrop);
}

// Approaches its target by a share of what is left each frame, so it never quite arrives.
void LevelScienceTrailerDrop::Update() {
  if (!Once || !Darker) return;
  float a = Darker->color.a;
  float target = Dark ? 1.0f : 0.0f;
  Darker->color = Color(0, 0, 0, a + (target - a) * Mathf::Clamp01(2 * Time::deltaTime()));
}
