#include "game/missions/Director.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneBuilder.h"
#include "game/vehicle/ArrowScript.h"

using namespace engine;

void DirectorScript::Update() {
  if (!Work) return;
  if (LoopBool) {
    LoopBool = false;
    StartCoroutine(Cycle());
  }
  Work = false;
}

void DirectorScript::Trigger() {
  LoopBool = false;
  StartCoroutine(Cycle());
}

Routine DirectorScript::Cycle() {
  // A cycle that cannot send its arrow ends without opening the next one, so a bad template is
  // reported once rather than every frame the marker is seen.
  if (!Arrow) {
    Log::Error("DirectorScript: Arrow is not set");
    co_return;
  }
  GameObject* o = Instantiate(Arrow, transform()->position(), Quaternion::identity());
  if (!o) co_return;  // the builder has logged why
  auto* arrow = o->GetComponent<ArrowScript>();
  Transform* t = o->transform();
  MeshRenderer* parts[2] = {nullptr, nullptr};
  for (int i = 0; i < 2 && i < t->childCount(); ++i)
    parts[i] = t->GetChild(i)->gameObject()->GetComponent<MeshRenderer>();
  if (!arrow || !parts[0] || !parts[1]) {
    Log::Error("DirectorScript: the arrow ", Arrow.name,
               arrow ? " lacks a mesh renderer on its first two children" : " has no ArrowScript");
    Destroy(o);
    co_return;
  }
  t->SetLocalScale({0, 0, 0});  // it grows from nothing on its first frame
  arrow->Path = Path;
  arrow->Speed = Speed;
  arrow->ScaleFactor = Scale;
  for (MeshRenderer* part : parts) part->material()->color = myColor;
  co_await WaitForSeconds(Waiter);
  LoopBool = true;
}
