#include "game/vehicle/GuideArrows.h"

#include "engine/scene/SceneBuilder.h"
#include "game/vehicle/ArrowScript.h"
#include "game/vehicle/PathPoint.h"

using namespace engine;

void GuideArrows::Update() {
  wait_ -= Time::deltaTime();
  // The marker's probe says so each frame it is seen; unseen, the flag stays down.
  bool seen = Work;
  Work = false;
  if (!seen || wait_ > 0 || !Arrow || Path.size() < 2) return;
  wait_ = Interval;
  GameObject* o = Instantiate(Arrow, PathPoint(Path, 0), Quaternion::identity());
  if (!o) return;
  o->transform()->SetLocalScale({0, 0, 0});  // it grows from nothing on its first frame
  auto* arrow = o->GetComponent<ArrowScript>();
  if (!arrow) arrow = o->AddComponent<ArrowScript>();
  arrow->Path = Path;
  arrow->Speed = Speed;
  arrow->ScaleFactor = ScaleFactor;
  arrow->Pos = 0;
}
