#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

// The damage bar, on the level's object "CarDamage": each bullet that hits the vehicle sends
// "BulletTime"; when the hit points run down to 1 the vehicle explodes, burns, is thrown up, stops
// obeying and the level fails 2 s later.
class CarDamage : public engine::Component {
 public:
  float CarDamages = 10;
  float CarFull = 0;
  bool Once = false;
  engine::AssetRef Explo;
  engine::TemplateRef Expor;
  engine::TemplateRef Fire;

  void Start() override;
  void Update() override;
  void BulletTime() { CarDamages -= 1; }
  void CarKiller();

  static void Describe(engine::TypeBuilder<CarDamage>& t) {
    ENGINE_FIELDS(t, CarDamages, CarFull, Once, Explo, Expor, Fire);
    t.Message("BulletTime", &CarDamage::BulletTime).Message("CarKiller", &CarDamage::CarKiller);
    t.LooksUpTag("Player").LooksUpObject("GameCanvas");
  }

 private:
  std::shared_ptr<engine::AudioClip> explo_;
  engine::Routine FailLater();
};
