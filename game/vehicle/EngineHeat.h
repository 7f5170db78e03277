#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "game/vehicle/TolvaCarControllerV2.h"

// The active vehicle's engine temperature, on the level's object "GUIEngine": hard driving heats it,
// water and a resting accelerator cool it, and past `HeatLimit` the engine stalls and the level fails
// 8 s later. Water volumes send "GetinWater" and "GetoutWater".
class EngineHeat : public engine::Component {
 public:
  engine::Ref<TolvaCarControllerV2> myCar;
  float Heat = 0;
  float water = 1;  // cooling factor: 1 on land, 1000 in water
  bool down = false;
  engine::Ref<engine::GameObject> myKapot;
  engine::TemplateRef Mist;
  engine::TemplateRef Fiss;
  engine::Ref<engine::Transform> HeatMeter;
  engine::Ref<engine::Image> HeatFiller;
  engine::Ref<engine::RawImage> HeatIc;
  float HeatLimit = 0;
  bool MsgOnce = false;
  bool Dus = false;
  bool BirKereci = false;
  engine::AssetRef TissSound;
  engine::AssetRef TekerSesi;  // the wheel splash sound, read by the wheels' water effects

  void Start() override;
  void Update() override;

  void GetinWater();
  void GetoutWater() { water = 1; }
  void Dusur();
  void EngineDown();

  static void Describe(engine::TypeBuilder<EngineHeat>& t);

 private:
  std::shared_ptr<engine::AudioClip> tiss_;
  int idleCount_ = 0;  // the idle count a waiting timer belongs to; only the latest may start cooling
  engine::Routine Idle(int count);
  engine::Routine Warn();
  engine::Routine FailLater();
  void FindCar();
};
