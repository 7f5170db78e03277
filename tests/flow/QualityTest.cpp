#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"
#include "game/flow/Quality.h"

using namespace engine;

namespace {

TEST(Quality, DeviceClassesAreStrict) {
  const struct {
    float mb;
    int cores, level;
  } cases[] = {{4001, 1, 3}, {4000, 8, 2}, {3500, 2, 2}, {3000, 8, 1}, {2001, 1, 1},
               {1500, 2, 0}, {1500, 4, 1}, {1000, 8, 0}, {0, 8, 0}};
  for (auto& c : cases) EXPECT_EQ(Quality::DeviceClass(c.mb, c.cores), c.level) << c.mb << " MB, " << c.cores;
}

TEST(Quality, FirstRunWritesDefaultsOnceAndLaterRunsKeepThePlayersSettings) {
  Application::ResetForTests();
  Prefs::Install(nullptr);
  auto device = std::make_unique<FakeDevice>();
  device->memoryMB = 3000;
  device->graphicsMB = 500;  // 3500 in all: class 2
  Application::SetDevice(std::move(device));
  {
    Engine engine;
    Time::SetTimeScale(0.5f);
    GameObject::Create("Q")->AddComponent<Quality>();
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  }
  EXPECT_EQ(keys::Quality.Get(), 2);
  EXPECT_EQ(keys::QualityMax.Get(), 2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(keys::Audio.Get(), 1);
  EXPECT_EQ(keys::Vibration.Get(), 1);
  EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 2.0f);
  EXPECT_EQ(keys::SteerMethod.Get(), 1);
  EXPECT_TRUE(keys::LastShow.Exists());

  keys::Audio.Set(0);
  keys::Sensitivity.Set(0.5f);
  {
    Engine engine;
    GameObject::Create("Q")->AddComponent<Quality>();
    engine.Frame(1.0 / 60);
  }
  EXPECT_EQ(keys::Audio.Get(), 0);
  EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 0.5f);
  Prefs::Install(nullptr);
  Application::ResetForTests();
}

}  // namespace
