/*
 * Moves guide arrows along a path and tests what the main camera can see. The visibility test is
 * shared by the marker, which wakes the arrow spawner on its parent, and by the logging probe.
 */
#include "game/vehicle/ArrowScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/common/VehicleHooks.h"
#include "game/vehicle/PathPoint.h"

using namespace engine;

void ArrowScript::Update() {
  Pos += Speed * Time::deltaTime();
  transform()->SetPosition(PathPoint(Path, Pos));
  // A point slightly further along the path gives the direction; a heading of 0 faces +z and 90
  // faces +x.
  Vector3 ahead = PathPoint(Path, Pos + 0.01f) - transform()->position();
  // Only the heading: the arrow stays level on a sloping path.
  if (ahead.x * ahead.x + ahead.z * ahead.z > 1e-12f)
    transform()->SetLocalEulerAngles({0, std::atan2(ahead.x, ahead.z) * Mathf::Rad2Deg, 0});
  // A triangle over the path: half of ScaleFactor at 0.25, all of it at 0.5, half again at 0.75.
  Scaler = ScaleFactor * (Pos <= 0.5f ? Pos : 1 - Pos) * 2;
  transform()->SetLocalScale({Scaler, Scaler, Scaler});
  if (Pos >= 1) Destroy(gameObject());
}

bool SeenByMainCamera(const Transform& t) {
  Camera* cam = Camera::main();
  if (!cam || !(cam->cullingMask & (1 << t.gameObject()->layer))) return false;
  Vector3 v = cam->ViewMatrix().MultiplyPoint(t.position());
  Vector3 s = t.lossyScale();
  // The largest scale axis sets the radius, so a scale of (1, 2, 1) gives 1.74.
  float r = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) * 0.87f;
  if (v.z + r < cam->nearClipPlane || v.z - r > cam->farClipPlane) return false;
  float tanHalf = std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
  float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 16.0f / 9.0f;
  // Keeps the view's half-width from going negative for an object whose centre is just behind the
  // camera.
  float z = std::max(v.z, 0.0f);
  // At a 90 degree field of view and depth 10, the centre may lie up to 10 + r above or below the
  // axis.
  return std::fabs(v.y) <= z * tanHalf + r && std::fabs(v.x) <= z * tanHalf * aspect + r;
}

void ArrowChild::LateUpdate() {
  if (!SeenByMainCamera(*transform())) return;
  Transform* parent = transform()->parent();
  if (!parent) return;
  // Only ever raised here; losing sight of the marker does not lower it.
  if (auto* spawner = parent->gameObject()->GetComponent<ArrowSpawnHook>()) spawner->Work = true;
}

void CheckVisible::LateUpdate() {
  if (SeenByMainCamera(*transform())) Log::Info("rendered");
}
