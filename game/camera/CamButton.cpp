/*
 * Turns button messages into flag changes: Press flips the view on the Kamera found at start,
 * while LockCam looks up the pivot on each press and flips its lock.
 */
#include "game/camera/CamButton.h"

#include <string>

#include "engine/core/Log.h"
#include "game/camera/CamObject.h"

using namespace engine;

void CamButton::Start() {
  GameObject* cam = GameObject::FindWithTag("MainCamera");
  myCam = cam ? cam->GetComponent<Kamera>() : nullptr;
  if (!myCam) Log::Error("CamButton: no Kamera on the object tagged \"MainCamera\"");
}

void CamButton::Press() {
  if (Kamera* cam = myCam.get()) cam->Inside = !cam->Inside;
}

void CamButton::LockCam() {
  GameObject* pivot = GameObject::FindWithTag("CamObject");
  CamObject* rig = pivot ? pivot->GetComponent<CamObject>() : nullptr;
  if (!rig) {
    Log::Error("CamButton: no CamObject on the object tagged \"CamObject\"");
    return;
  }
  rig->camLock = !rig->camLock;
  // The panel is optional: without it the lock still changes, only unannounced.
  if (GameObject* info = GameObject::Find("InfoText"))
    info->SendMessage("LangThis", std::string(rig->camLock ? "CamLocked" : "CamUnlocked"));
}
