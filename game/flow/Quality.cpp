/*
 * Picks a quality level from the device's memory and processor count and fills in the settings
 * that are missing. The Quality key doubles as the first-run mark: once it exists, FirstRun
 * changes nothing.
 */
#include "game/flow/Quality.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"

using namespace engine;

// Exactly 4000 MB gives 2; 1500 MB gives 1 with four processors and 0 with two.
int Quality::DeviceClass(float memoryMB, int processors) {
  if (memoryMB > 4000) return 3;
  if (memoryMB > 3000) return 2;
  if (memoryMB > 2000 || (memoryMB > 1000 && processors > 2)) return 1;
  return 0;
}

void Quality::Start() {
  // A pause lowers the time scale, so it is put back to normal speed here.
  Time::SetTimeScale(1.0f);
  Value = static_cast<float>(SystemInfo::systemMemorySize()) +
          static_cast<float>(SystemInfo::graphicsMemorySize());
  FirstRun();
}

bool Quality::FirstRun() {
  if (keys::Quality.Exists()) return false;
  float memory = static_cast<float>(SystemInfo::systemMemorySize()) +
                 static_cast<float>(SystemInfo::graphicsMemorySize());
  // "Quality" marks the first run as done, so it must not reach the file without the other defaults: a
  // start killed in between would never write them.
  Store::Batch firstRun(Prefs::Current());
  int level = DeviceClass(memory, SystemInfo::processorCount());
  keys::Quality.Set(level);
  // OptionsMenu takes the buttons off the choices above this value.
  if (!keys::QualityMax.Exists()) keys::QualityMax.Set(level);
  QualitySettings::SetQualityLevel(level);
  Log::Info("quality level ", QualitySettings::GetQualityLevel());
  if (!keys::Audio.Exists()) keys::Audio.Set(1);
  if (!keys::Vibration.Exists()) keys::Vibration.Set(1);
  if (!keys::Sensitivity.Exists()) keys::Sensitivity.Set(2.0f);
  if (!keys::SteerMethod.Exists()) keys::SteerMethod.Set(1);
  QualitySettings::SetQualityLevel(keys::Quality.Get());
  if (Time::time() < 10.0) keys::LastShow.Set(0.0f);
  firstRun.Commit();
  return true;
}
