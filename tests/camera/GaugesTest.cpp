/*
 * Checks what the gauges read from the vehicle controller and how a level's start-up object resets
 * the drive mode. The fixture owns one player whose disabled controller keeps the values a test
 * writes, and gauges and gear shifter work on those same fields. A test adds its components, sets
 * the fields, then steps the engine and compares.
 */
#include "engine/core/Log.h"
#include "game/camera/CamObject.h"
#include "game/vehicle/GearShifter.h"
#include "game/vehicle/Huds.h"
#include "tests/camera/CameraFixture.h"

using namespace engine;

namespace {

// A vehicle controller whose own work is switched off, so the tests set what the gauges read.
class Dashboard : public CameraWorld {
 protected:
  GameObject* player = Make("Truck");
  TolvaCarControllerV2* car = nullptr;

  Dashboard() {
    player->tag = "Player";
    car = player->AddComponent<TolvaCarControllerV2>();
    car->SetEnabled(false);
    car->maxEngineRPM = 6000;
    car->maxRec = 30;
  }
};

struct GaugeCase {
  bool rpm, speed;
  float engineRpm, vehicleSpeed;
  // In the first row the goal is 3000 / 6000 = 0.5; one frame covers 3/60 of it, 0.025, and three
  // more seconds close the gap.
  float afterOneFrame, afterThreeSeconds;
};

TEST_F(Dashboard, GaugeValues) {
  const GaugeCase cases[] = {
      {true, false, 3000, 0, 0.5f * 3 / 60, 0.5f},  // eased towards RPM ÷ maximum
      {false, true, 0, 15, 0.5f, 0.5f},             // speed ÷ Normal-mode top speed, at once
      {false, true, 0, 45, 1.5f, 1.5f},             // faster than the top speed reads above 1
      {true, true, 6000, 6, 0.2f, 0.2f},            // with both, the speed wins
  };
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rpm " << c.rpm << " speed " << c.speed << " at " << c.vehicleSpeed);
    // A new gauge for each row makes the easing start from 0 again.
    auto* gauge = Make("Gauge")->AddComponent<Ibreler>();
    gauge->RPM = c.rpm;
    gauge->Speed = c.speed;
    car->EngineRPM = c.engineRpm;
    car->speed = c.vehicleSpeed;
    engine.RunFrames(1);
    EXPECT_NEAR(gauge->myVal, c.afterOneFrame, 1e-4f);
    Seconds(3);
    EXPECT_NEAR(gauge->myVal, c.afterThreeSeconds, 1e-3f);
    Destroy(gauge->gameObject());
  }
}

TEST_F(Dashboard, AGaugeShowingNothingSaysSo) {
  LogCapture log;
  auto* gauge = Make("Gauge")->AddComponent<Ibreler>();
  car->EngineRPM = 3000;
  Seconds(1);
  EXPECT_TRUE(log.Contains("Ibreyi seçmedin"));
  EXPECT_EQ(gauge->myVal, 0);
}

TEST_F(Dashboard, ALevelStartsInHighModeOneSecondInEvenIfThePlayerChoseReverse) {
  GameObject* selector = Make("GearShifter");
  for (const char* child : {"Knob", "HighMark", "NormalMark", "ReverseMark"}) Make(child, {}, selector);
  auto* gears = selector->AddComponent<GearShifter>();
  GameObject* pivotObject = Make("CamObject", {0, 2, -1}, player);
  pivotObject->tag = "CamObject";
  auto* pivot = pivotObject->AddComponent<CamObject>();
  Make("Level")->AddComponent<StartWH>()->mygear = gears;
  // Both values differ from those checked at the end, so the start-up has to write them.
  car->automaticGear = true;
  car->currentGear = 2;

  Seconds(0.5f);
  gears->Reverse();
  EXPECT_TRUE(car->reversing);
  EXPECT_TRUE(pivot->Reversing);
  // 30 + 27 frames are 0.95 s, just short of the change; six more reach 1.05 s.
  Seconds(0.45f);
  EXPECT_TRUE(car->reversing);
  Seconds(0.1f);
  EXPECT_FALSE(car->reversing);
  EXPECT_FALSE(car->automaticGear);
  EXPECT_EQ(car->currentGear, 0);
  EXPECT_TRUE(car->rwd);
  EXPECT_FALSE(pivot->Reversing);  // the chase view looks forward again
}

}  // namespace
