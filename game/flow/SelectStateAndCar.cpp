#include "game/flow/SelectStateAndCar.h"

#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "game/common/GameKeys.h"
#include "game/flow/Quality.h"

using namespace engine;

void SelectStateAndCar::Start() {
  Quality::FirstRun();  // a level that starts the game writes the first run's settings itself
  QualitySettings::SetQualityLevel(keys::Quality.Get());
  if (keys::LevelState.Exists()) CurrentState = keys::LevelState.Get();
  if (!States) Log::Error("State'i seçmedin");
  if (!vehicles) Log::Error("Vehicles'i seçmedin");
  if (!States || !vehicles) return;

  int mode = keys::GameMode.Get();
  if (mode != 0 && mode != 1) return;
  int chosen = mode == 0 ? CurrentState : keys::FreeCarNo.Get();
  // The loops run over the mission states; vehicles beyond them stay as the scene has them.
  int count = States->childCount();
  for (int i = 0; i < count; ++i) {
    States->GetChild(i)->gameObject()->SetActive(mode == 0 && i == chosen);
    if (i < vehicles->childCount()) vehicles->GetChild(i)->gameObject()->SetActive(i == chosen);
  }
  // The chosen vehicle leaves its container, so hiding the container later does not hide it.
  if (chosen >= 0 && chosen < vehicles->childCount()) vehicles->GetChild(chosen)->SetParent(nullptr);
}
