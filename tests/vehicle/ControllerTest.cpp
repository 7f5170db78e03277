// The controller's steps on a vehicle at rest: torque per drive mode and wheel count, cut-offs at
// their thresholds, brake torques, messages and the drive-mode switch.
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"
#include "game/vehicle/GearShifter.h"
#include "game/vehicle/Huds.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {
enum class Mode { Normal, High, Reverse };
// Normal is fwd alone, High is rwd alone, and Reverse is rwd plus reversing. All three flags are
// written, so nothing of the previous mode remains.
void SetMode(TolvaCarControllerV2* car, Mode m) {
  car->fwd = m == Mode::Normal;
  car->rwd = m != Mode::Normal;
  car->reversing = m == Mode::Reverse;
}
struct Torques {
  float fl, fr, rl, rr, extra;
};
// Only the first extra wheel is read. A vehicle without extra wheels reports 0, which lets its
// rows expect "not driven" there.
Torques Read(TolvaCarControllerV2* car) {
  return {car->FrontLeftWheelCollider->motorTorque, car->FrontRightWheelCollider->motorTorque,
          car->RearLeftWheelCollider->motorTorque, car->RearRightWheelCollider->motorTorque,
          car->ExtraRearWheelsCollider.empty() ? 0.0f : car->ExtraRearWheelsCollider[0]->motorTorque};
}
}  // namespace

class Controller : public VehicleWorld {
 protected:
  // The second of simulation lets the vehicle come to rest on its wheels before a test reads
  // torques or sets a speed.
  TolvaCarControllerV2* Settled(const char* name) {
    TolvaCarControllerV2* car = Spawn(name);
    Seconds(1);
    car->canControl = false;  // the steps below are called by hand
    return car;
  }
};

TEST_F(Controller, TorqueGoesToTheWheelsOfEachDriveMode) {
  struct Case {
    const char* vehicle;
    Mode mode;
    bool front, rear, extra;  // driven
  };
  // The fwd flag does not mean front drive: in Normal both vehicles drive the rear pair alone.
  // High and Reverse add the front pair on the Truck, but the extra wheels on the SixWheelTruck,
  // whose front pair stays undriven.
  const Case cases[] = {
      {"Truck", Mode::Normal, false, true, false},      {"Truck", Mode::High, true, true, false},
      {"Truck", Mode::Reverse, true, true, false},      {"SixWheelTruck", Mode::Normal, false, true, false},
      {"SixWheelTruck", Mode::High, false, true, true}, {"SixWheelTruck", Mode::Reverse, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + " mode " + std::to_string(static_cast<int>(c.mode)));
    TolvaCarControllerV2* car = Settled(c.vehicle);
    SetMode(car, c.mode);
    car->motorInput = 1;
    // At rest both differential ratios are 1 (the 0 / 0 row of the Differential test), so the
    // expected torque below carries no ratio.
    car->Differential();
    car->EngineStep();
    Torques t = Read(car);
    // Reverse expects the full engine torque, negated and without the curve; the forward modes
    // scale it by the first gear's curve at the present speed.
    float want = c.mode == Mode::Reverse ? -car->engineTorque
                                         : car->engineTorque * car->engineTorqueCurve[0].Evaluate(car->speed);
    EXPECT_NEAR(t.fl, c.front ? want : 0, 1);
    EXPECT_NEAR(t.fr, c.front ? want : 0, 1);
    EXPECT_NEAR(t.rl, c.rear ? want : 0, 1);
    EXPECT_NEAR(t.rr, c.rear ? want : 0, 1);
    EXPECT_NEAR(t.extra, c.extra ? want : 0, 1);
    Destroy(car->gameObject());
    // Lets the destroyed vehicle go before the next one is spawned.
    engine.RunFrames(1);
  }
}

TEST_F(Controller, SpeedCutOffsHoldAtTheirThresholds) {
  struct Case {
    Mode mode;
    // The factor of 3 puts the cases right at the limits: 5.01 becomes 15.03, just over 15; 9.99
    // becomes 29.97, just under 30; 10 becomes exactly 30, which Reverse no longer drives.
    float metresPerSecond;  // speed units ÷ 3
    bool driven;
  };
  // High drives up to and including 15, Reverse below 30, Normal up to and including maxRec (60).
  const Case cases[] = {{Mode::High, 5.0f, true},     {Mode::High, 5.01f, false},
                        {Mode::Reverse, 9.99f, true}, {Mode::Reverse, 10.0f, false},
                        {Mode::Normal, 20.0f, true},  {Mode::Normal, 20.01f, false}};
  TolvaCarControllerV2* car = Settled("Truck");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metresPerSecond);
    SetMode(car, c.mode);
    car->currentGear = 0;
    car->motorInput = 1;
    // Along the world axis the truck faces, so the speed is exactly three times the figure.
    car->body()->SetVelocity({0, 0, c.mode == Mode::Reverse ? -c.metresPerSecond : c.metresPerSecond});
    // No frame runs between setting the velocity and this step, so physics cannot push the speed
    // off its threshold.
    car->EngineStep();
    Torques t = Read(car);
    EXPECT_EQ(t.rl != 0, c.driven);
    EXPECT_EQ(t.rr != 0, c.driven);
    // In Normal the Truck's front pair has no torque either way, so it would say nothing about the
    // cut-off.
    if (c.mode != Mode::Normal) {
      EXPECT_EQ(t.fl != 0, c.driven) << "a four-wheel vehicle's front pair too";
    }
  }
}

// The expected values follow one rule: difference is |right| - |left|, held within ±50; the left
// ratio is (sum - difference + 5) / sum and the right one (sum + difference + 5) / sum, both
// capped at 1, where sum is |left| + |right|. For 100 and 150 that is 205 / 250 on the left, and
// 305 / 250 capped to 1 on the right.
TEST(Differential, TheSlowerWheelGivesUpDriveUpToFiftyRpm) {
  struct Case {
    float left, right;  // rpm
    float ratioLeft, ratioRight, difference;
  };
  // The last row would fail with signed rpm: the sum would be 50 instead of 250, and the left
  // ratio 5 / 50.
  const Case cases[] = {
      {0, 0, 1, 1, 0},                   // standing: full drive both sides, no division by zero
      {100, 100, 1, 1, 0},               // (200 + 5) / 200 clamps to 1
      {100, 150, 205.0f / 250, 1, 50},   // the slower left wheel
      {150, 100, 1, 205.0f / 250, -50},  // mirrored
      {10, 200, 165.0f / 210, 1, 50},    // the difference is capped at 50
      {-100, 150, 205.0f / 250, 1, 50},  // reversing wheels count by their speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
    auto d = TolvaCarControllerV2::DifferentialRatios(c.left, c.right);
    EXPECT_FLOAT_EQ(d.left, c.ratioLeft);
    EXPECT_FLOAT_EQ(d.right, c.ratioRight);
    EXPECT_FLOAT_EQ(d.difference, c.difference);
  }
}

TEST_F(Controller, SetUpNeedsEveryControlObjectButNotEveryControl) {
  struct Case {
    const char* what;
    const char* object;
    bool keepObject;  // the object stays, only its control component goes
    bool completes;
  };
  const Case cases[] = {{"boost object without its control", "BoostP", true, true},
                        {"no boost object", "BoostP", false, false},
                        {"no left arrow object", "LeftP", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Found before the rename, because the pointer is the way back to the object once its name has
    // changed.
    GameObject* control = GameObject::Find(c.object);
    ASSERT_NE(control, nullptr);
    if (c.keepObject)
      Destroy(control->GetComponent<TolvaUIController>());
    else
      control->name = "Elsewhere";
    // Lets the removal of the control take effect before the vehicle looks for it.
    engine.RunFrames(1);
    TolvaCarControllerV2* car = Spawn("Truck");
    engine.RunFrames(1);
    // The body stays null when set-up gives up, which makes it the sign of completion.
    EXPECT_EQ(car->body() != nullptr, c.completes);
    Destroy(car->gameObject());
    // Restores the name and the control, so the next case starts from a full set.
    control->name = c.object;
    if (!control->GetComponent<TolvaUIController>()) control->AddComponent<TolvaUIController>();
    engine.RunFrames(1);
  }
}

TEST_F(Controller, BrakeTorquesAtRestWhileBrakingAndDuringAGearChange) {
  struct Case {
    float motorInput;
    bool changingGear;
    float front, rear, extra;  // × brake
  };
  // While braking, the front gets |motorInput| × brake and the other wheels half of that: -0.5
  // gives 0.5 in front and 0.25 behind.
  const Case cases[] = {
      {0, false, 1.0f / 25, 1.0f / 25, -1},  // idle hold; extra wheels untouched (marked -1)
      {-0.5f, false, 0.5f, 0.25f, 0.25f},
      {-1, false, 1, 0.5f, 0.5f},
      {0, true, 0, 0, 0},  // rolls freely while the gear changes
      {0.8f, false, 0, 0, 0},
  };
  TolvaCarControllerV2* car = Settled("SixWheelTruck");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motorInput);
    // Marked again for each case, so the rows expecting 0 prove that 0 was written, and not merely
    // left over.
    car->ExtraRearWheelsCollider[0]->brakeTorque = -1 * car->brake;
    car->motorInput = c.motorInput;
    car->changingGear = c.changingGear;
    car->Braking();
    EXPECT_FLOAT_EQ(car->FrontLeftWheelCollider->brakeTorque, c.front * car->brake);
    EXPECT_FLOAT_EQ(car->RearRightWheelCollider->brakeTorque, c.rear * car->brake);
    EXPECT_FLOAT_EQ(car->ExtraRearWheelsCollider[0]->brakeTorque, c.extra * car->brake);
  }
  car->changingGear = false;
}

TEST_F(Controller, HeldVehicleBrakesAndGetsNoTorque) {
  TolvaCarControllerV2* car = Spawn("Truck");
  Seconds(1);
  car->gameObject()->SendMessage("KillOrStartEngine", false);
  // The accelerator is held down throughout, so zero torque means the input is ignored, not
  // absent.
  axes.vertical = 1;
  Seconds(1);
  EXPECT_FALSE(car->canControl);
  EXPECT_EQ(car->RearLeftWheelCollider->motorTorque, 0);
  // A held vehicle gets 1/12 of the brake, about twice the 1/25 of the idle hold.
  EXPECT_FLOAT_EQ(car->FrontLeftWheelCollider->brakeTorque, car->brake / 12);
  EXPECT_LT(car->speed, 0.5f);
  // The axis is still at 1, so letting go of the hold is enough to set the vehicle moving.
  car->gameObject()->SendMessage("KillOrStartEngine", true);
  Seconds(2);
  EXPECT_GT(car->speed, 5);
}

TEST_F(Controller, SettingsAndDragMessages) {
  TolvaCarControllerV2* car = Spawn("Truck");
  engine.RunFrames(1);
  GameObject* o = car->gameObject();
  keys::Sensitivity.Set(0.0f);
  o->SendMessage("checkSens");
  // A sensitivity of 0 is raised to 0.1, while 1.5 below passes unchanged.
  EXPECT_FLOAT_EQ(car->gyroTiltMultiplier, 0.1f);
  keys::Sensitivity.Set(1.5f);
  o->SendMessage("checkSens");
  EXPECT_FLOAT_EQ(car->gyroTiltMultiplier, 1.5f);
  struct Steer {
    int method;
    bool tilt, wheel;
  };
  for (Steer s :
       {Steer{0, true, false}, Steer{1, false, true}, Steer{2, false, false}, Steer{3, false, false}}) {
    keys::SteerMethod.Set(s.method);
    o->SendMessage("checkSteer");
    EXPECT_EQ(car->useAccelerometerForSteer, s.tilt) << s.method;
    EXPECT_EQ(car->steeringWheelControl, s.wheel) << s.method;
  }
  o->SendMessage("DragHigher", 2.5f);
  EXPECT_FLOAT_EQ(car->Dragger, 2.5f);
  // The argument has no effect: Dragger returns to DragVal, not to 9.
  o->SendMessage("DragReduce", 9.0f);
  EXPECT_FLOAT_EQ(car->Dragger, car->DragVal);
  // With DragVal changed, the message must restore the new value, and it also works without an
  // argument.
  car->DragVal = 0;
  o->SendMessage("DragHigher", 2.5f);
  o->SendMessage("DragReduce");
  EXPECT_FLOAT_EQ(car->Dragger, 0);
}

TEST_F(Controller, AcceleratorIsCutDuringAGearChangeButTheBrakeIsNot) {
  // The desktop axes read the pedal's depth; the on-screen pedals ramp to full in a third of a second.
  for (bool onScreen : {false, true}) {
    SCOPED_TRACE(onScreen ? "on-screen pedals" : "desktop axes");
    TolvaCarControllerV2* car = Spawn("Truck");
    Seconds(0.5f);
    car->mobileController = onScreen;
    car->changingGear = true;
    car->automaticGear = false;
    axes.vertical = 1;
    Seconds(0.5f);
    EXPECT_EQ(car->motorInput, 0);
    axes.vertical = -0.7f;
    Seconds(0.5f);
    // Half a second outlasts the ramp, so the on-screen brake reaches -1 whatever the depth, while
    // the desktop axis keeps -0.7.
    EXPECT_FLOAT_EQ(car->motorInput, onScreen ? -1.0f : -0.7f);
    // The axes belong to the fixture and outlive this vehicle, so they are released before the
    // next pass.
    axes.vertical = 0;
    Seconds(0.5f);
    Destroy(car->gameObject());
  }
}

TEST_F(Controller, OnScreenPedalsRampAndCombine) {
  TolvaCarControllerV2* car = Spawn("Truck");
  engine.RunFrames(1);
  ASSERT_TRUE(car->mobileController) << "set-up turns the on-screen controls on";
  car->_mobileControllerType = TolvaCarControllerV2::MobileGUIType::UIController;
  const PointerEventData e;
  car->gasPedalUI->OnPointerDown(e);
  car->brakePedalUI->OnPointerDown(e);
  car->boostUI->OnPointerDown(e);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(car->gasPedalUI->input, 1);
  EXPECT_FLOAT_EQ(car->motorInput, 0) << "both pedals cancel";
  EXPECT_FLOAT_EQ(car->boostInput, 1.25f);
  // With the gas released the brake alone counts: 0 - 1 gives -1. Boost falls back to 1, its
  // resting value, not to 0.
  car->gasPedalUI->OnPointerUp(e);
  car->boostUI->OnPointerUp(e);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(car->motorInput, -1);
  EXPECT_FLOAT_EQ(car->boostInput, 1.0f);
}

TEST_F(Controller, DriveModeSwitchesWriteTheControllerAndMoveTheKnob) {
  auto* selector = GameObject::Create("Selector");
  // The markers sit at x = 0 to 3, so the knob's x tells which one it was moved to: 1 for High, 2
  // for Normal, 3 for Reverse. Child 0 is the knob itself.
  for (int i = 0; i < 4; ++i) {
    auto* marker = GameObject::Create("Marker");
    marker->transform()->SetParent(selector->transform());
    marker->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
  }
  auto* shifter = selector->AddComponent<GearShifter>();
  engine.RunFrames(1);  // the selector starts before there is a vehicle: its first switch finds it
  TolvaCarControllerV2* car = Spawn("Truck");
  auto* hud = GameObject::Create("Hud")->AddComponent<Huds>();
  hud->shiftText = GameObject::Create("Gear")->AddComponent<Text>();
  engine.RunFrames(1);
  Transform* knob = selector->transform()->GetChild(0);
  // A gear other than 0 shows the difference: Reverse keeps it, High resets it.
  car->currentGear = 2;
  selector->SendMessage("Reverse");
  EXPECT_TRUE(car->rwd && car->reversing && !car->fwd);
  EXPECT_TRUE(car->automaticGear);
  EXPECT_EQ(car->currentGear, 2);
  EXPECT_FLOAT_EQ(knob->position().x, 3);
  shifter->High();
  EXPECT_TRUE(car->rwd && !car->reversing && !car->automaticGear);
  EXPECT_EQ(car->currentGear, 0);
  EXPECT_FLOAT_EQ(knob->position().x, 1);
  engine.RunFrames(1);
  // The display counts from one, so gear 0 reads "1".
  EXPECT_EQ(hud->shiftText->text, "1");
  shifter->Normal();
  EXPECT_TRUE(car->fwd && !car->rwd && car->automaticGear);
  EXPECT_EQ(car->_wheelTypeChoise, TolvaCarControllerV2::WheelType::FWD);
  EXPECT_FLOAT_EQ(knob->position().x, 2);
}

TEST_F(Controller, StartWHPutsTheVehicleInHighModeAfterOneSecond) {
  TolvaCarControllerV2* car = Spawn("Truck");
  auto* selector = GameObject::Create("Selector");
  for (int i = 0; i < 4; ++i) GameObject::Create("Marker")->transform()->SetParent(selector->transform());
  auto* starter = selector->AddComponent<StartWH>();
  starter->mygear = selector->AddComponent<GearShifter>();
  // The checks at 0.9 and 1.1 seconds bracket the delay: still Normal at the first, High at the
  // second.
  Seconds(0.9f);
  EXPECT_TRUE(car->fwd);
  Seconds(0.2f);
  EXPECT_TRUE(car->rwd && !car->reversing);
}
