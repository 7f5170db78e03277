/*
 * Hands the render component types, from cameras and lights to terrain and lines, to the component
 * registration in a single call, so that start-up code needs one function and no list of its own.
 */
#include "engine/render/RenderRegistration.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Terrain.h"
#include "engine/render/Water.h"

namespace engine {

void RegisterRenderTypes() {
  RegisterComponent<Camera>();
  RegisterComponent<Light>();
  RegisterComponent<SceneLighting>();
  RegisterComponent<MeshFilter>();
  RegisterComponent<MeshRenderer>();
  RegisterComponent<Water>();
  RegisterComponent<Terrain>();
  RegisterComponent<ParticleSystem>();
  RegisterComponent<LineRenderer>();
}

}  // namespace engine
