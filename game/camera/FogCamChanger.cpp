/*
 * Entering the trigger latches a flag, after which each frame closes a fraction `dt` of the gap
 * between the present far plane and fog density and the zone's values.
 */
#include "game/camera/FogCamChanger.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

using namespace engine;

void FogCamChanger::OnTriggerEnter(Collider* other) {
  if (other && other->gameObject()->CompareTag("Player")) Go = true;
}

void FogCamChanger::Update() {
  if (!Go) return;
  float dt = Time::deltaTime();
  if (Cam > 0)
    if (Camera* cam = Camera::main()) cam->farClipPlane = Mathf::Lerp(cam->farClipPlane, Cam, dt);
  if (Fog > 0) RenderSettings::fogDensity = Mathf::Lerp(RenderSettings::fogDensity, Fog, dt);
}
