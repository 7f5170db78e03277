/*
 * Sets the field of view and then the rotation on every late update, both from the current screen
 * size, so a resized or turned screen is reframed at once. The aim comes second because its
 * offsets use the field of view just chosen.
 */
#include "game/flow/ShowcaseCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/render/Camera.h"

using namespace engine;

void ShowcaseCamera::LateUpdate() {
  Camera* camera = GetComponent<Camera>();
  if (!camera || !target || Screen::width() <= 0 || Screen::height() <= 0) return;
  float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  float halfH = std::tan(minHorizontalFov * 0.5f * Mathf::Deg2Rad);
  // At aspect 0.5 the 62 degrees across need about 100 degrees vertically; at 16:9 they need only
  // about 37, so fieldOfView wins.
  float needed = 2 * std::atan(halfH / aspect) * Mathf::Rad2Deg;
  camera->fieldOfView = std::clamp(std::max(fieldOfView, needed), 1.0f, 110.0f);

  float tanV = std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad), tanH = tanV * aspect;
  bool portrait = aspect < 1;
  float fx = portrait ? 0.5f : screenX, fy = portrait ? portraitScreenY : screenY;
  Vector3 to = target->position() - transform()->position();
  // A target at the camera's own position gives no direction to look in.
  if (to.Magnitude() < 1e-4f) return;
  float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
  float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
  // Turning right moves what is seen left; looking down moves it up.
  yaw -= std::atan((2 * fx - 1) * tanH) * Mathf::Rad2Deg;
  // With screenY 0.42 the factor is -0.16, so the camera tilts up and the target sits below the
  // middle.
  pitch += std::atan((2 * fy - 1) * tanV) * Mathf::Rad2Deg;
  transform()->SetRotation(Quaternion::Euler(pitch, yaw, 0));
}
