#pragma once
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/VehicleHooks.h"

// On each visible wheel model: while the wheel spins forward in mud, throws a mud clump every 0.2 s
// along the curve through `Cizgi`, hanging the clumps under the model's first child, until 20 hang
// there. `inMud` (the wheel hook's) comes from the vehicle's wheel alignment. `Starts` runs a
// tyre-deformation experiment on the model's own copy of its mesh.
class TekerScripti : public engine::Component, public WheelMudHook {
 public:
  static constexpr int kMaxClumps = 20;

  std::vector<engine::Ref<engine::Transform>> Cizgi;
  engine::TemplateRef MyCamur;
  bool Uret = false;
  engine::Ref<engine::WheelCollider> myWheel;
  float Offset = 0;
  engine::Ref<engine::MeshFilter> myMeshf;
  std::shared_ptr<engine::Mesh> myMesh;
  std::vector<engine::Vector3> vertexs, vertexsS;
  engine::Vector3 heading;
  float dot = 0;
  float Farest = 0;
  bool Starts = false;

  void Start() override;
  void Update() override;
  // Starts one mud spawn.
  void Uretim();

  static void Describe(engine::TypeBuilder<TekerScripti>& t) {
    ENGINE_FIELDS(t, Cizgi, MyCamur, Uret, myWheel, inMud, Offset, myMeshf, vertexs, vertexsS, heading, dot,
                  Farest, Starts);
    t.Message("Uretim", &TekerScripti::Uretim);
    t.LooksUpChild(0);
  }

 private:
  engine::Routine Spawn();
  void Deform();
};
