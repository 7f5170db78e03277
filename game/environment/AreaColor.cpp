#include "game/environment/AreaColor.h"

#include "engine/render/MeshRenderer.h"

using namespace engine;

void AreaColor::Start() {
  if (!debugView) return;
  GameObject* marker = GameObject::Create("AreaColor marker");
  Transform* t = marker->transform();
  t->SetPosition(transform()->position());
  // The unit sphere is 1 across, so a diameter of the y scale gives the radius of half of it.
  float d = transform()->lossyScale().y;
  t->SetLocalScale({d, d, d});
  t->SetParent(transform());
  marker->AddComponent<MeshFilter>()->primitive = PrimitiveType::Sphere;
  auto* r = marker->AddComponent<MeshRenderer>();
  r->shader = ShaderKind::Transparent;
  r->color = myColor;
}
