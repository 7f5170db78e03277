#pragma once
#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"

namespace engine {
class Collider;
class Image;
}  // namespace engine

// The towing level's final delivery. On the player's first entry the screen goes black, the vehicle
// is put on "FinalPos" with the camera fixed at "FinalPosC", and the final object (tagged "LastTarget")
// is hinged to the vehicle; once the player has pulled it past `KopmaAcisi` the hinge breaks and the
// level is won 2.3 s later.
class Finalizer : public engine::Component {
 public:
  float KopmaAcisi = 30;  // break angle, degrees

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void Kopar();
  bool hooked() const { return HookAt; }
  bool breaking() const { return Koptu; }

  static void Describe(engine::TypeBuilder<Finalizer>& t) {
    ENGINE_FIELDS(t, KopmaAcisi);
    t.Message("Kopar", &Finalizer::Kopar);
    t.LooksUpObject("MenuDarkPanel").LooksUpObject("TruckHookPoint").LooksUpObject("AgacHookP");
    t.LooksUpTag("LastTarget").LooksUpObject("FinalPos").LooksUpObject("FinalPosC");
    t.LooksUpObject("InfoText").LooksUpObject("GameCanvas").LooksUpTag("MainCamera");
  }

 private:
  engine::Routine Deliver();
  engine::Routine Koparici();
  engine::Ref<engine::Image> Dark;
  bool Karart = false;
  bool GetDet = false;
  bool HookAt = false;
  engine::Ref<engine::Transform> TruckHook;
  engine::Ref<engine::Transform> AgacHook;
  engine::Ref<engine::LineRenderer> myLine;
  engine::Ref<engine::Transform> FinalObject;
  bool Koptu = false;
  bool Once = false;
};
