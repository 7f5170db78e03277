/*
 * Plays the towing level's last scene through flags shared by two routines and the frame update.
 * The trigger entry starts Deliver, which moves vehicle and camera while the screen is dark, then
 * hinges the load to the vehicle. Update fades the panel toward the value Karart picks and, once
 * HookAt is set, draws the cable and watches the load's tilt. Past the limit it starts Koparici,
 * which removes the hinge and reports the win. Start comes first, since Update works on the
 * references it stored.
 */
#include "game/missions/Finalizer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/common/LevelEnd.h"
#include "game/common/LevelOps.h"
#include "game/missions/CameraRig.h"

using namespace engine;

namespace {

// Logs a miss and returns null, leaving the choice to the caller: Start carries on without a hook
// point, while Deliver stops without its markers.
Transform* Named(const char* name) {
  GameObject* o = GameObject::Find(name);
  if (!o) Log::Error("Finalizer: no \"", name, "\"");
  return o ? o->transform() : nullptr;
}

// The camera's own drivers would pull it back behind the vehicle.
void StillCamera(GameObject* camera) {
  camera_rig::Disable(camera, "SmoothFollow");
  camera_rig::Disable(camera, "MouseOrbit");
}

}  // namespace

// At start rather than creation: a scene's later objects are not yet active while this one is created.
void Finalizer::Start() {
  Dark = level_ops::Blackout("Finalizer");
  myLine = GetComponent<LineRenderer>();
  TruckHook = Named("TruckHookPoint");
  AgacHook = Named("AgacHookP");
  GameObject* last = GameObject::FindWithTag("LastTarget");
  if (!last) Log::Error("Finalizer: no object tagged \"LastTarget\"");
  FinalObject = last ? last->transform() : nullptr;
}

void Finalizer::OnTriggerEnter(Collider* other) {
  if (!level_ops::IsPlayer(other) || Once) return;
  Once = true;
  if (Rigidbody* body = other->attachedRigidbody()) body->SetVelocity(Vector3::zero());
  GetDet = true;
  StartCoroutine(Deliver());
}

Routine Finalizer::Deliver() {
  level_ops::RaiseBlackout("Finalizer");
  Karart = true;
  Camera* camera = Camera::main();
  GameObject* camObject = camera ? camera->gameObject() : nullptr;
  if (!camObject) Log::Error("Finalizer: no main camera");
  camera_rig::Disable(camObject, "Kamera");
  StillCamera(camObject);
  for (GameObject* o : GameObject::FindGameObjectsWithTag("CanDelete")) Destroy(o);
  // With no parent, the camera can't be carried along when the vehicle is moved to its marker.
  if (camObject) camObject->transform()->SetParent(nullptr);
  co_await WaitForSeconds(3);

  VehicleControl* car = level_ops::PlayerVehicle("Finalizer");
  Rigidbody* body = car ? car->GetComponent<Rigidbody>() : nullptr;
  Transform* pos = Named("FinalPos");
  Transform* cam = Named("FinalPosC");
  if (!body || !pos || !cam) {
    Log::Error("Finalizer: the delivery stops: no vehicle body or final markers");
    co_return;
  }
  // Kinematic for the move, so forces don't act on the body while its transform is set; it has to
  // be dynamic again before the player can pull.
  body->isKinematic = true;
  car->transform()->SetPosition(pos->position());
  car->transform()->SetRotation(pos->rotation());
  body->isKinematic = false;
  StillCamera(camObject);
  if (camObject) {
    camObject->transform()->SetPosition(cam->position());
    camObject->transform()->SetRotation(cam->rotation());
  }
  // From here Update draws the cable and tests the tilt; clearing Karart turns the fade back
  // toward 0 during the wait.
  HookAt = true;
  Karart = false;
  co_await WaitForSeconds(1);

  if (GameObject* info = GameObject::Find("InfoText"))
    info->SendMessage("LangThis", std::string("tutoFinal"));
  else
    Log::Error("Finalizer: no \"InfoText\" for the final hint");
  level_ops::LowerBlackout("Finalizer");
  if (camObject) camObject->transform()->SetPosition(cam->position());
  GameObject* last = GameObject::FindWithTag("LastTarget");
  if (!last) {
    Log::Error("Finalizer: no object tagged \"LastTarget\" to hinge");
    co_return;
  }
  auto* hinge = last->AddComponent<HingeJoint>();
  hinge->anchor = {0, 8, 0};
  hinge->axis = {1, 0, 0};
  hinge->connectedBody = body;
  hinge->Reconfigure();
}

void Finalizer::Update() {
  if (!GetDet) return;
  level_ops::FadeBlackout(Dark.get(), Karart ? 1.0f : 0.0f, Time::deltaTime());
  if (!HookAt) return;
  if (myLine && TruckHook && AgacHook) {
    myLine->SetPositionCount(2);
    myLine->SetPosition(0, TruckHook->position());
    myLine->SetPosition(1, AgacHook->position());
  }
  // Read as the engine reports it, 0..360: a small tilt backwards reads near 360 and breaks too.
  if (FinalObject && std::fabs(FinalObject->localEulerAngles().x) >= KopmaAcisi && !Koptu) {
    // Set before the routine starts, so later frames past the limit don't start it again.
    Koptu = true;
    StartCoroutine(Koparici());
  }
}

void Finalizer::Kopar() { StartCoroutine(Koparici()); }

Routine Finalizer::Koparici() {
  // Takes off one hinge per call, skipping one already marked for destruction.
  auto removeHinge = [] {
    if (GameObject* last = GameObject::FindWithTag("LastTarget"))
      for (auto& c : last->components())
        if (auto* hinge = dynamic_cast<HingeJoint*>(c.get()); hinge && !hinge->destroyPending()) {
          hinge->SetEnabled(false);  // frees the bodies now, not at the end of the frame
          Destroy(hinge);
          return;
        }
  };
  removeHinge();
  co_await WaitForSeconds(0.3f);
  // Catches a hinge that Deliver added during the wait; with none left it does nothing.
  removeHinge();
  co_await WaitForSeconds(2);
  level_end::Succeed("Finalizer");
}
