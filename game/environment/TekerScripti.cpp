#include "game/environment/TekerScripti.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneBuilder.h"

using namespace engine;

namespace {
// The point at fraction t along the uniform Catmull-Rom curve through the points (closed when the
// first and last coincide); past 1 it runs on along the last section.
Vector3 CurvePoint(const std::vector<Vector3>& p, float t) {
  size_t n = p.size();
  if (n == 0) return Vector3::zero();
  if (n == 1) return p[0];
  std::vector<Vector3> c(n + 2);
  for (size_t k = 0; k < n; ++k) c[k + 1] = p[k];
  if ((p[0] - p[n - 1]).SqrMagnitude() < 1e-10f) {
    c[0] = p[n - 2];
    c[n + 1] = p[1];
  } else {
    c[0] = p[0] + (p[0] - p[1]);
    c[n + 1] = p[n - 1] + (p[n - 1] - p[n - 2]);
  }
  int sections = static_cast<int>(n) - 1;
  int i = std::clamp(static_cast<int>(std::floor(t * sections)), 0, sections - 1);
  float u = t * sections - i;
  Vector3 a = c[i], b = c[i + 1], cc = c[i + 2], d = c[i + 3];
  return ((a * -1 + b * 3 - cc * 3 + d) * (u * u * u) + (a * 2 - b * 5 + cc * 4 - d) * (u * u) +
          (cc - a) * u + b * 2) *
         0.5f;
}
}  // namespace

void TekerScripti::Start() {
  if (MeshFilter* filter = myMeshf.get()) {
    myMesh = filter->sharedMesh();
    if (myMesh) vertexs = myMesh->vertices;
    vertexsS = vertexs;
    float top = transform()->position().y;
    Farest = 0;
    for (Vector3 v : vertexs) Farest = std::max(Farest, top - filter->transform()->TransformPoint(v).y);
  }
  Uret = true;
}

void TekerScripti::Update() {
  if (myMeshf && Starts) Deform();
  if (!inMud || !Uret || transform()->childCount() == 0) return;
  if (transform()->GetChild(0)->childCount() >= kMaxClumps) return;
  WheelCollider* wheel = myWheel.get();
  if (!wheel || wheel->rpm() <= 10 || !wheel->isGrounded()) return;
  Uretim();
}

void TekerScripti::Uretim() {
  Uret = false;
  StartCoroutine(Spawn());
}

Routine TekerScripti::Spawn() {
  if (MyCamur && transform()->childCount() > 0) {
    std::vector<Vector3> points;
    for (auto& t : Cizgi)
      if (t) points.push_back(t->position());
    Vector3 at = points.empty() ? transform()->position() : CurvePoint(points, Random::Range(0.0f, 1.0f));
    if (GameObject* clump = Instantiate(MyCamur, at, Quaternion::identity())) {
      Transform* c = clump->transform();
      c->SetParent(transform()->GetChild(0));
      Vector3 local = c->localPosition();
      local.z += Random::Range(-Offset, Offset);
      c->SetLocalPosition(local);
    }
  }
  co_await WaitForSeconds(0.2f);
  Uret = true;
}

// Pulls vertex 10 of the tyre to the lowest point below the model; edits its own copy, never the
// mesh the model shares with others.
void TekerScripti::Deform() {
  MeshFilter* filter = myMeshf.get();
  if (vertexsS.size() <= 10) return;
  if (!myMesh || myMesh == filter->sharedMesh()) {
    auto own = std::make_shared<Mesh>();
    if (myMesh) {
      own->name = myMesh->name;
      own->normals = myMesh->normals;
      own->uv = myMesh->uv;
      own->colors = myMesh->colors;
      own->triangles = myMesh->triangles;
      own->parts = myMesh->parts;
    }
    filter->mesh = own;
    myMesh = own;
  }
  vertexsS[10] = filter->transform()->InverseTransformPoint(Vector3(0, Farest, 0));
  vertexs = vertexsS;
  Log::Info(vertexsS[10].x, " ", vertexsS[10].y, " ", vertexsS[10].z);
  myMesh->vertices = vertexsS;
  myMesh->MarkChanged();
}
