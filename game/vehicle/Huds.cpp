/*
 * Copies the player's controller values to the display each frame. Huds writes them straight to
 * texts and transforms, while Ibreler only computes a fraction into myVal. Both look the
 * controller up once in Start and do nothing while they have none.
 */
#include "game/vehicle/Huds.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

using namespace engine;

void Huds::Start() { myCar = TolvaCarControllerV2::OfPlayer(); }

void Huds::Update() {
  TolvaCarControllerV2* car = myCar.get();
  if (!car) return;
  // currentGear counts from 0, so the first gear shows as 1.
  if (shiftText) shiftText->text = std::to_string(car->currentGear + 1);
  if (speedText) speedText->text = std::to_string(static_cast<int>(std::floor(car->speed)));
  if (StateAngler) StateAngler->SetLocalEulerAngles({0, 0, -car->transform()->localEulerAngles().x});
  if (RPM) RPM->SetLocalScale({car->EngineRPM / car->maxEngineRPM, 1, 1});
}

void Ibreler::Start() {
  myCar = TolvaCarControllerV2::OfPlayer();
  if (!RPM && !Speed) Log::Error("Ibreyi seçmedin");
}

void Ibreler::Update() {
  TolvaCarControllerV2* car = myCar.get();
  if (!car) return;
  // A controller whose set-up stopped early has no top speed yet: the gauge reads 0, not NaN.
  if (RPM && car->maxEngineRPM > 0)
    myVal = Mathf::Lerp(myVal, car->EngineRPM / car->maxEngineRPM, Time::deltaTime() * 3);
  // Runs after the RPM case, so speed wins if both flags are set; unlike RPM it is not smoothed.
  if (Speed) myVal = car->maxRec > 0 ? car->speed / car->maxRec : 0.0f;
}
