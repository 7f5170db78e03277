#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/vehicle/TolvaCarControllerV2.h"

// The in-level readouts: gear, speed, a pitch indicator and an RPM bar.
class Huds : public engine::Component {
 public:
  engine::Ref<TolvaCarControllerV2> myCar;
  engine::Ref<engine::Text> shiftText, speedText, stateText;
  engine::Ref<engine::Transform> StateAngler, RPM;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<Huds>& t) {
    ENGINE_FIELDS(t, myCar, shiftText, speedText, stateText, StateAngler, RPM);
    t.LooksUpTag("Player");
  }
};

// One gauge value, 0 to 1 in normal driving: the engine RPM (smoothed) or the speed.
class Ibreler : public engine::Component {
 public:
  float maksAngle = 0;
  bool RPM = false;
  bool Speed = false;
  float myVal = 0;
  engine::Ref<TolvaCarControllerV2> myCar;

  void Start() override;
  void Update() override;

  static void Describe(engine::TypeBuilder<Ibreler>& t) {
    ENGINE_FIELDS(t, maksAngle, RPM, Speed, myVal, myCar);
    t.LooksUpTag("Player");
  }
};
