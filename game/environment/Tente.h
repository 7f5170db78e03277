#pragma once
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class Collider;
}

// A canvas canopy that darkens within about a second in water and takes about thirty times as long to
// dry. `MyMat` is the canopy's renderer; it gets its own material. Wet while a trigger of its own object
// touches one tagged "Water", or while it is inside a water volume (a canopy on the vehicle's body shares
// the body's one trigger contact).
class Tente : public engine::Component {
 public:
  bool Islak = false;
  engine::Ref<engine::MeshRenderer> MyMat;
  engine::Color MyColor = engine::Color::white();

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  static void Describe(engine::TypeBuilder<Tente>& t) { ENGINE_FIELDS(t, Islak, MyMat, MyColor); }

 private:
  int touching_ = 0;
  bool inVolume_ = false;
  int settled_ = -1;  // 1 or 0: the wet or dry colour is reached and on the material; -1 on the way
};
