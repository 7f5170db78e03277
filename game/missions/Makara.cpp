#include "game/missions/Makara.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {
constexpr Vector3 kTreeAim{0, 3, 0};   // where the cable meets the tree
constexpr Vector3 kTreeHook{0, 6, 0};  // where the tree-side hook hangs
constexpr float kReach = 30;           // a tree farther than this is out of reach
constexpr float kHalfCone = 50;        // degrees either side of the vehicle's heading
constexpr float kLetGo = 7;            // hooks closer than this let go: the tree has arrived
constexpr float kTreePull = 750000;
constexpr float kSelfPullDrag = 2;  // only a vehicle held harder than this pulls itself
constexpr float kSag = 0.06f;       // a slack cable hangs this share of its length at the middle
}  // namespace

bool HookPressed() { return Input::GetKeyDown(KeyCode::X) || Input::GetKeyDown(JoystickButton(3)); }

void Makara::Awake() {
  myLine = GetComponent<LineRenderer>();
  // The winch rides on its vehicle; the tagged root is the fallback for a winch set apart from it.
  myCar = GetComponentInParent<TolvaCarControllerV2>();
  if (!myCar)
    if (GameObject* player = GameObject::FindWithTag("Player"))
      myCar = player->GetComponent<TolvaCarControllerV2>();
}

bool Makara::WithinHeading(float yaw) {
  float y = std::fabs(yaw);
  return y < kHalfCone || 360 - y < kHalfCone;
}

GameObject* Makara::FindClosestEnemy() {
  std::vector<GameObject*> trees = GameObject::FindGameObjectsWithTag("Tree");
  if (trees.empty()) return nullptr;
  Transform* self = transform();
  // The winch still faces the tree of its last search; the in-front test is against the vehicle's heading.
  self->SetLocalRotation(Quaternion::identity());
  float best = std::numeric_limits<float>::infinity();
  GameObject* chosen = nullptr;
  for (GameObject* tree : trees) {
    Vector3 p = self->position();
    Vector3 at = tree->transform()->position();
    float d2 = (at - p).SqrMagnitude();
    if (!(d2 < best)) continue;
    heading = at - p;
    dot = Vector3::Dot(heading, self->forward());
    if (!(dot > 0)) continue;
    self->SetLocalRotation(Quaternion::identity());
    self->LookAt(at + kTreeAim);
    RaycastHit hit;
    if (!Physics::Raycast(p, self->forward(), &hit) || !hit.transform ||
        hit.transform->root() != tree->transform())
      continue;
    if (!(Vector3::Distance(p, at) < kReach)) continue;
    if (!WithinHeading(self->localEulerAngles().y)) continue;
    Transform* t = tree->transform();
    if (t->childCount() >= 2) {
      t->GetChild(0)->gameObject()->SetActive(false);
      t->GetChild(1)->gameObject()->SetActive(true);
    } else {
      Log::Error("Makara: tree \"", tree->name, "\" has no standing and loose form");
    }
    best = d2;
    chosen = tree;
  }
  return chosen;
}

void Makara::StartSearch() {
  if (baglan) {
    myTarget = nullptr;
    baglan = false;
    return;
  }
  if (GameObject* tree = FindClosestEnemy()) {
    myTarget = tree->transform();
    return;
  }
  if (GameObject* info = GameObject::Find("InfoText"))
    info->SendMessage("LangThis", std::string("AgacYok"));
  else
    Log::Error("Makara: no \"InfoText\" to say no tree was found");
}

void Makara::DrawCable(Vector3 from, Vector3 to, float dt) {
  LineRenderer* line = myLine.get();
  if (!line) return;
  int n = std::max(2, line->positionCount());
  line->SetPositionCount(n);
  // The cable straightens while the winch pulls and sags again when it stops.
  float pull = 0;
  if (baglan && myCar) pull = std::min(1.0f, std::fabs(myCar->motorInput));
  tension_ += (pull - tension_) * std::min(1.0f, 6 * dt);
  float sag = kSag * Vector3::Distance(from, to) * (1 - tension_);
  for (int i = 0; i < n; ++i) {
    float f = static_cast<float>(i) / (n - 1);
    line->SetPosition(i, Vector3::Lerp(from, to, f) - Vector3::up() * (sag * 4 * f * (1 - f)));
  }
}

void Makara::Update() {
  float dt = Time::deltaTime();
  Transform* self = transform();
  Transform* target = myTarget.get();
  // A hooked tree that went away leaves nothing to draw or pull; the next press lets go.
  if (baglan && target) {
    Vector3 w = self->position();
    Vector3 aim = target->position() + kTreeAim;
    DrawCable(w, aim, dt);
    Transform* hookCar = self->childCount() > 0 ? self->GetChild(0) : nullptr;
    Transform* hookTree = self->childCount() > 1 ? self->GetChild(1) : nullptr;
    if (!hookCar || !hookTree) {
      Log::Error("Makara: \"TruckHookMsg\" needs its two hooks as children");
      myTarget = nullptr;
      baglan = false;
      return;
    }
    hookCar->SetPosition(w);
    hookCar->LookAt(aim);
    hookTree->SetPosition(target->position() + kTreeHook);
    hookTree->LookAt(w);
    float input = myCar ? myCar->motorInput : 0;
    Transform* loose = target->childCount() > 1 ? target->GetChild(1) : nullptr;
    if (Rigidbody* body = loose ? loose->gameObject()->GetComponent<Rigidbody>() : nullptr)
      body->AddForceAtPosition(hookTree->forward() * (input * kTreePull * dt), loose->position());
    if (Rigidbody* car = myCar ? myCar->GetComponent<Rigidbody>() : nullptr)
      if (car->drag > kSelfPullDrag)
        car->AddForceAtPosition(hookCar->forward() * (dt * (car->mass * car->drag * 100) * input),
                                hookCar->position());
    if (Vector3::Distance(hookTree->position(), hookCar->position()) < kLetGo) {
      baglan = false;
      myTarget = nullptr;
    }
  } else if (myLine) {
    for (int i = 0; i < myLine->positionCount(); ++i) myLine->SetPosition(i, Vector3::zero());
    tension_ = 0;
  }
  if (myTarget) baglan = true;
  if (HookPressed()) StartSearch();
}

void GancaDummesi::Start() {
  if (!GameObject::Find("TruckHookMsg")) Destroy(gameObject());
}

void GancaDummesi::Basildi() {
  if (GameObject* winch = GameObject::Find("TruckHookMsg"))
    winch->SendMessage("StartSearch");
  else
    Log::Error("GancaDummesi: no \"TruckHookMsg\"");
}
