#include "game/environment/WaterTrigger.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/camera/CamUnderWater.h"
#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

namespace {
void SetUnderWater(GameObject* o, bool under) {
  if (auto* cam = o->GetComponent<CamUnderWater>()) cam->UnderWater = under;
}
void TellEngine(const char* message) {
  if (GameObject* gui = GameObject::Find("GUIEngine"))
    gui->SendMessage(message);
  else
    Log::Warning("WaterTrigger: no \"GUIEngine\" in the level for \"", message, "\"");
}
}  // namespace

void WaterTrigger::OnTriggerEnter(Collider* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("MainCamera")) SetUnderWater(o, true);
  if (o->CompareTag("Player")) TellEngine("GetinWater");
}

void WaterTrigger::OnTriggerStay(Collider* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Player")) return;
  if (auto* car = o->GetComponentInParent<TolvaCarControllerV2>())
    for (auto& ref : car->myWheelMat)
      if (MeshRenderer* r = ref.get()) r->material()->SetFloat("_Blend", 0);
}

void WaterTrigger::OnTriggerExit(Collider* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("MainCamera")) SetUnderWater(o, false);
  if (o->CompareTag("Player")) TellEngine("GetoutWater");
}
