#include "game/camera/Kamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/camera/MatChanger.h"
#include "game/camera/SmoothFollow.h"

using namespace engine;

namespace {
bool Gone(Transform* t) { return !t || !t->gameObject()->activeInHierarchy(); }
}  // namespace

void Kamera::Start() { FindRig(); }

void Kamera::FindRig() {
  if (Gone(Car.get())) {
    GameObject* player = GameObject::FindWithTag("Player");
    Car = player ? player->transform()->root() : nullptr;
  }
  if (auto* follow = GetComponent<SmoothFollow>(); follow && Gone(follow->target.get()))
    if (GameObject* pivot = GameObject::FindWithTag("CamObject")) follow->target = pivot->transform();
  if (!CamInnerPos || (innerPosFromRig_ && Gone(CamInnerPos.get()))) {
    GameObject* inner = GameObject::FindWithTag("CamInObject");
    if (inner && inner->transform()->childCount() > 0) {
      CamInnerPos = inner->transform()->GetChild(0);
      innerPosFromRig_ = true;
    }
  }
}

void Kamera::Update() {
  FitViewToScreen();
  FindRig();
  GameObject* kills = outCamKills_.Get();
  if (!kills || kills->transform()->childCount() == 0) {
    if (!reportedMissing_)
      Log::Error("Kamera: no object \"OutCamKills\" with a cabin interior as its first child");
    reportedMissing_ = true;
    return;
  }
  kills->transform()->GetChild(0)->gameObject()->SetActive(Inside);
  if (Inside)
    InsideView();
  else
    OutsideView();
}

// The camera's view angle is vertical: on an upright phone it would leave a sliver of the road across.
// It widens there to keep kMinAcross degrees across; a landscape screen keeps the scene's view.
void Kamera::FitViewToScreen() {
  constexpr float kMinAcross = 45.0f;
  Camera* camera = GetComponent<Camera>();
  if (!camera || Screen::width() <= 0 || Screen::height() <= 0) return;
  if (sceneFov_ < 0) sceneFov_ = camera->fieldOfView;
  float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  float needed = 2 * std::atan(std::tan(kMinAcross * 0.5f * Mathf::Deg2Rad) / aspect) * Mathf::Rad2Deg;
  camera->fieldOfView = std::min(std::max(sceneFov_, needed), 100.0f);
}

void Kamera::InsideView() {
  if (auto* follow = GetComponent<SmoothFollow>(); follow && follow->enabled()) follow->SetEnabled(false);
  Transform* t = transform();
  Transform* mount = CamInnerPos.get();
  if (!mount) return;
  if (t->parent()) {
    if (yrot > 359) yrot = 0;
    Vector3 e = mount->localEulerAngles();
    t->SetLocalEulerAngles({xrot, e.y, e.z});
  } else {
    // Take the mount's pose, then ride its parent (the inner pivot) so the pivot's yaw turns the view.
    t->SetParent(mount);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalEulerAngles(Vector3::zero());
    t->SetParent(mount->parent());
  }
}

void Kamera::OutsideView() {
  Transform* t = transform();
  if (t->parent()) t->SetParent(nullptr);
  if (auto* follow = GetComponent<SmoothFollow>(); follow && !follow->enabled()) follow->SetEnabled(true);
  Transform* car = Car.get();
  if (!car) return;
  Vector3 from = t->position();
  Vector3 to = car->position() + car->forward() * 3;
  if (Physics::Raycast(from, to - from, &hit)) FadeBlocker(hit.gameObject);
}

void Kamera::FadeBlocker(GameObject* o) {
  if (!o || o->CompareTag("Player") || o->CompareTag("Water") || o->CompareTag("Terrain")) return;
  if (o->transform()->root()->gameObject()->CompareTag("Player")) return;
  // A bare collider part fades through the object above it, which usually holds the model.
  if (!o->GetComponent<Rigidbody>() && o->transform()->parent()) o = o->transform()->parent()->gameObject();
  if (o->GetComponent<MeshRenderer>() && !o->GetComponent<MatChanger>()) {
    o->layer = LayerMask::kIgnoreRaycast;
    o->AddComponent<MatChanger>();
  }
  // A child already fading keeps its one timer: the ray may meet the same blocker again before the
  // physics world sees the new layer.
  for (Transform* c : o->transform()->children())
    if (c->gameObject()->GetComponent<MeshRenderer>() && !c->gameObject()->GetComponent<MatChanger>())
      c->gameObject()->AddComponent<MatChanger>();
}
