/*
 * Throws mud clumps from a spinning wheel and can reshape its tyre mesh. Start copies the vertices
 * and measures the tyre; Update then runs Deform if asked and calls Uretim when mud, speed, ground
 * contact and clump count allow. `Uret` is the gate between Update and the Spawn coroutine: down
 * while a spawn waits, up when the next may begin.
 */
#include "game/environment/TekerScripti.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneBuilder.h"
#include "game/vehicle/PathPoint.h"

using namespace engine;

void TekerScripti::Start() {
  if (MeshFilter* filter = myMeshf.get()) {
    myMesh = filter->sharedMesh();
    if (myMesh) vertexs = myMesh->vertices;
    vertexsS = vertexs;
    float top = transform()->position().y;
    Farest = 0;
    // Keeps the largest drop below the model's height: with the model at 1.0 and its lowest vertex
    // at 0.6, `Farest` is 0.4.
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
  // Lowered before the coroutine starts, so Update cannot begin another spawn during the wait.
  Uret = false;
  StartCoroutine(Spawn());
}

Routine TekerScripti::Spawn() {
  // Uretim can also arrive as a message, which skips Update's tests, so the child is checked again
  // before GetChild(0).
  if (MyCamur && transform()->childCount() > 0) {
    Vector3 at = Cizgi.empty() ? transform()->position() : PathPoint(Cizgi, Random::Range(0.0f, 1.0f));
    if (GameObject* clump = Instantiate(MyCamur, at, Quaternion::identity())) {
      Transform* c = clump->transform();
      c->SetParent(transform()->GetChild(0));
      Vector3 local = c->localPosition();
      local.z += Random::Range(-Offset, Offset);
      c->SetLocalPosition(local);
    }
  }
  co_await WaitForSeconds(0.2f);
  // Raised even when no clump was made; otherwise one missing template would stop spawning for
  // good.
  Uret = true;
}

// Pulls vertex 10 of the tyre to the lowest point below the model; edits its own copy, never the
// mesh the model shares with others.
void TekerScripti::Deform() {
  MeshFilter* filter = myMeshf.get();
  // Index 10 needs at least eleven vertices.
  if (vertexsS.size() <= 10) return;
  // The copy leaves out the vertices because they are assigned further down.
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
