/*
 * Finds the main camera and builds the matrices that take world space to view space and view space
 * to clip space.
 */
#include "engine/render/Camera.h"

#include <cmath>

namespace engine {

Camera* Camera::main() {
  for (Camera* c : Registry<Camera>::items())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float n = nearClipPlane, fa = farClipPlane;
  Matrix4x4 p;
  p.m[0][0] = f / aspect;
  p.m[1][1] = f;
  p.m[2][2] = (fa + n) / (fa - n);
  p.m[2][3] = 1.0f;  // w = view-space z: +Z looks into the screen
  // With m[2][2], this maps the near plane to depth -1 and the far one to +1; the two must differ.
  p.m[3][2] = -2.0f * fa * n / (fa - n);
  p.m[3][3] = 0.0f;
  return p;
}

Matrix4x4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).InverseAffine();
}

}  // namespace engine
