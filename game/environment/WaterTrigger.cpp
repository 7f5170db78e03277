/*
 * Reports what enters and leaves a water volume, and answers whether a point is under water.
 * Enabled volumes register themselves in one shared list, which Contains searches, so other
 * components can ask without a trigger contact. The callbacks sort colliders by tag: the camera
 * gets its flag set, the player's entry and exit go to "GUIEngine" as messages.
 */
#include "game/environment/WaterTrigger.h"

#include <algorithm>
#include <cmath>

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

std::vector<WaterTrigger*>& WaterTrigger::Active() {
  // Built on first use, so it exists before the first volume registers.
  static std::vector<WaterTrigger*> volumes;
  return volumes;
}

void WaterTrigger::OnEnable() { Active().push_back(this); }

// The list holds plain pointers, so a volume must leave it before it goes away.
void WaterTrigger::OnDisable() { std::erase(Active(), this); }

bool WaterTrigger::Contains(Vector3 point) {
  for (WaterTrigger* w : Active())
    for (BoxCollider* box : w->gameObject()->GetComponents<BoxCollider>()) {
      if (!box->enabled()) continue;
      // Measured in the volume's own space, so its rotation and scale count. A box with centre 1
      // and size 4 on an axis covers -1 to 3, faces included.
      Vector3 p = w->transform()->InverseTransformPoint(point) - box->center;
      if (std::fabs(p.x) <= box->size.x / 2 && std::fabs(p.y) <= box->size.y / 2 &&
          std::fabs(p.z) <= box->size.z / 2)
        return true;
    }
  return false;
}

void WaterTrigger::OnTriggerEnter(Collider* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("MainCamera")) SetUnderWater(o, true);
  if (o->CompareTag("Player")) TellEngine("GetinWater");
}

void WaterTrigger::OnTriggerStay(Collider* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag("Player")) return;
  // The touching collider may sit below the controller's object, so the search goes upwards.
  if (auto* car = o->GetComponentInParent<TolvaCarControllerV2>())
    for (auto& ref : car->myWheelMat)
      if (MeshRenderer* r = ref.get()) r->material()->SetFloat("_Blend", 0);
}

void WaterTrigger::OnTriggerExit(Collider* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag("MainCamera")) SetUnderWater(o, false);
  if (o->CompareTag("Player")) TellEngine("GetoutWater");
}
