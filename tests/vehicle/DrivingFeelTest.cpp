// Whole-vehicle runs of each template on flat ground (and a 20° ramp), driven through the axes.
#include <algorithm>
#include <cstdio>

#include "game/vehicle/GearShifter.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {
const char* const kVehicles[] = {"Truck", "SixWheelTruck", "Jeep", "ATV"};
}

// Each test runs once per name in kVehicles; GetParam() gives the template that SetUp spawns and
// lets stand for a second before the test drives it.
class DrivingFeel : public VehicleWorld, public ::testing::WithParamInterface<const char*> {
 protected:
  TolvaCarControllerV2* car = nullptr;
  // Lowest y of the vehicle's up vector at the sampled moments: 1 is upright, 0 on its side, below
  // 0 upside down. A limit of 0.95 allows a lean of about 18°, 0.7 about 45°.
  float lowestUp = 1;

  void SetUp() override {
    car = Spawn(GetParam());
    ASSERT_NE(car, nullptr);
    Seconds(1);
  }
  // Runs `s` seconds and returns the highest speed seen.
  float Drive(float s, float vertical, float horizontal = 0) {
    // The axes keep these values after the call, so frames run later still have the same pedal and
    // steering.
    axes.vertical = vertical;
    axes.horizontal = horizontal;
    float top = 0;
    // Each step is 6 frames, a tenth of a second, and a fraction of a step is dropped. Speed and
    // tilt between two samples go unseen.
    for (int i = 0; i < static_cast<int>(s * 10); ++i) {
      engine.RunFrames(6);
      top = std::max(top, car->speed);
      lowestUp = std::min(lowestUp, car->transform()->up().y);
    }
    return top;
  }
  // Turned into the vehicle's own frame, so the sign tells the direction: negative is backing up.
  // The factor is 3, so -25 means about 8.3 units a second backwards.
  float ForwardSpeed() { return car->transform()->InverseTransformDirection(car->body()->velocity()).z * 3; }
};

TEST_P(DrivingFeel, NormalModeReachesItsTopSpeedShiftingUpThroughEveryGear) {
  std::vector<int> gears{car->currentGear};
  axes.vertical = 1;
  float top = 0, reachedAt = -1;
  // Gives up after 300 steps, 30 s; reachedAt then stays -1 and fails the check below.
  for (int i = 0; i < 300 && reachedAt < 0; ++i) {
    engine.RunFrames(6);
    if (car->currentGear != gears.back()) gears.push_back(car->currentGear);
    top = std::max(top, car->speed);
    lowestUp = std::min(lowestUp, car->transform()->up().y);
    if (car->speed >= car->maxRec - 0.5f) reachedAt = (i + 1) * 0.1f;
  }
  // Holds full throttle 3 s longer to catch an overshoot past maxRec.
  top = std::max(top, Drive(3, 1));
  std::printf("%s: maxRec %.0f reached at %.1f s, top %.1f, gears", GetParam(), car->maxRec, reachedAt, top);
  for (int g : gears) std::printf(" %d", g + 1);
  std::printf("\n");
  EXPECT_GT(reachedAt, 0) << "top speed " << top;
  EXPECT_LT(top, car->maxRec + 3);
  // The expected list is 0, 1, 2 and so on, so a skipped gear, a shift down or a start in another
  // gear breaks the match.
  std::vector<int> upward(static_cast<size_t>(car->totalGears));
  for (int g = 0; g < car->totalGears; ++g) upward[static_cast<size_t>(g)] = g;
  EXPECT_EQ(gears, upward);
  EXPECT_GT(lowestUp, 0.95f);
}

TEST_P(DrivingFeel, ReleasingThePedalsStopsTheVehicle) {
  Drive(6, 1);
  // Without this a vehicle that had not moved would pass the stopping checks.
  ASSERT_GT(car->speed, 20);
  Drive(35, 0);
  EXPECT_LT(car->speed, 0.5f);
  float x = car->transform()->position().z;
  Drive(3, 0);
  EXPECT_NEAR(car->transform()->position().z, x, 0.1f);
}

TEST_P(DrivingFeel, HighModeCapsAt15AndReverseBacksUpTo30) {
  auto* selector = GameObject::Create("Selector");
  for (int i = 0; i < 4; ++i) GameObject::Create("Marker")->transform()->SetParent(selector->transform());
  auto* shifter = selector->AddComponent<GearShifter>();
  engine.RunFrames(1);
  shifter->High();
  float high = Drive(8, 1);
  // The limits are the caps plus 15%: 15 × 1.15 = 17.25 here and 30 × 1.15 = 34.5 for reverse.
  EXPECT_LE(high, 17.25f);  // on/off cut-off: light vehicles overshoot by a step or two
  EXPECT_GT(high, 13.5f);
  EXPECT_EQ(car->currentGear, 0);
  Drive(6, -1);
  shifter->Reverse();
  // The pedal is positive again: the selected mode, not the sign of the axis, has to drive the
  // vehicle backwards.
  float reverse = Drive(10, 1);
  float backwards = ForwardSpeed();
  std::printf("%s: High top %.1f, Reverse top %.1f\n", GetParam(), high, reverse);
  EXPECT_LT(backwards, -25);
  EXPECT_LE(reverse, 34.5f);
  EXPECT_GT(lowestUp, 0.95f);
}

TEST_P(DrivingFeel, HighModeClimbsTheTwentyDegreeSlope) {
  // A ramp rising 20° along +Z, starting 10 m ahead.
  auto* ramp = GameObject::Create("Ramp");
  ramp->transform()->SetRotation(Quaternion::Euler(-20, 0, 0));
  // The offset runs from the near top edge of the box to its centre, half its thickness down and
  // half its length along. Rotating it with the ramp puts that edge at ground level at z = 10, so
  // there is no step to climb.
  ramp->transform()->SetPosition(ramp->transform()->rotation() * Vector3(0, -0.5f, 30) + Vector3(0, 0, 10));
  ramp->AddComponent<BoxCollider>()->size = {20, 1, 60};
  auto* selector = GameObject::Create("Selector");
  for (int i = 0; i < 4; ++i) GameObject::Create("Marker")->transform()->SetParent(selector->transform());
  auto* shifter = selector->AddComponent<GearShifter>();
  engine.RunFrames(1);
  shifter->High();
  Drive(14, 1);
  float height = car->transform()->position().y;
  std::printf("%s: 14 s up the 20 degree slope: %.1f m high, speed %.1f\n", GetParam(), height, car->speed);
  // 7 m of height is about 20 m along the slope.
  EXPECT_GT(height, 7.0f);
  // On the slope itself up.y is already cos 20° = 0.94, so the flat-ground limit of 0.95 would
  // fail here.
  EXPECT_GT(lowestUp, 0.8f);
}

TEST_P(DrivingFeel, SteeringAtTopSpeedDoesNotRollTheVehicle) {
  Drive(25, 1);
  ASSERT_GT(car->speed, car->maxRec - 3);
  Drive(4, 1, 1);
  Drive(4, 1, -1);
  std::printf("%s: lowest up after full lock at top speed: %.2f\n", GetParam(), lowestUp);
  EXPECT_GT(lowestUp, 0.7f);
  EXPECT_FALSE(menu->GameFailed);
}

// A breakable tree hit at 40 gives way: the trucks and the jeep plough on upright, and nothing (not the
// light ATV either, which may go over on the falling trunk) is thrown faster than it came in.
TEST_P(DrivingFeel, ABreakableTreeGivesWayAndNeverLaunchesTheVehicle) {
  axes.vertical = 1;
  // Waits at most 30 s for 40 / 3.6, about 11.1 units a second. The speeds compared below are
  // unscaled body speeds.
  for (int i = 0; i < 60 * 30 && car->body()->velocity().Magnitude() * 3.6f < 40; ++i) engine.Frame(1.0 / 60);
  float entry = car->body()->velocity().Magnitude();
  Vector3 ahead = car->transform()->position() + car->transform()->forward() * 8;
  Instantiate(TemplateRef{"tree15", ContentDir()}, {ahead.x + 0.3f, 0, ahead.z}, Quaternion::identity());
  float fastest = 0, after = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    // Throttle stays on for the first second; the speed kept in `after` is read half a second
    // after release.
    if (i == 60) axes.vertical = 0;
    engine.Frame(1.0 / 60);
    fastest = std::max(fastest, car->body()->velocity().Magnitude());
    lowestUp = std::min(lowestUp, car->transform()->up().y);
    if (i == 90) after = car->body()->velocity().Magnitude();
  }
  GameObject* tree = GameObject::Find("tree15(Clone)");
  ASSERT_NE(tree, nullptr);
  // Shows that the collision happened; a missed tree would let the speed checks pass.
  EXPECT_NE(tree->GetComponent<Rigidbody>(), nullptr) << "the tree was not hit";
  EXPECT_LT(fastest, entry * 1.3f);
  if (std::string(GetParam()) != "ATV") {
    EXPECT_GT(after, entry * 0.5f) << "stopped dead by the tree";
    EXPECT_GT(lowestUp, 0.95f);
  }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, DrivingFeel, ::testing::ValuesIn(kVehicles),
                         [](const auto& info) { return std::string(info.param); });

// Overturned at rest: the time counts once per tipped axis and fails the level past 4 s.
TEST_F(VehicleWorld, OverturnedForMoreThanFourSecondsFailsTheLevel) {
  struct Case {
    Vector3 euler;
    float failsAfter;
  };
  for (Case c : {Case{{0, 0, 180}, 4.0f}, Case{{100, 0, 100}, 2.0f}}) {
    SCOPED_TRACE(c.euler.z);
    menu->GameFailed = false;
    TolvaCarControllerV2* car = Spawn("Truck", {0, 5, 0});
    engine.RunFrames(1);
    // Holds the truck in the pose set next, so falling or rolling can't change which axes count as
    // tipped.
    car->body()->constraints = kFreezeAll;
    car->transform()->SetRotation(Quaternion::Euler(c.euler));
    Vector3 e = car->transform()->eulerAngles();
    // One orientation has several Euler triples, so the tipped axes are counted from the angles
    // read back. With two tipped, 1.9 s counts as 3.8 and 2.1 s as 4.2, either side of the limit
    // of 4.
    int tipped = (e.x > 60 && e.x < 300) + (e.z > 60 && e.z < 300);
    ASSERT_EQ(tipped, c.failsAfter < 3 ? 2 : 1);
    Seconds(c.failsAfter - 0.1f);
    EXPECT_FALSE(menu->GameFailed);
    Seconds(0.2f);
    EXPECT_TRUE(menu->GameFailed);
    // Righting the vehicle keeps the total.
    float total = car->resetTime;
    car->transform()->SetRotation(Quaternion::identity());
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(car->resetTime, total);
    Destroy(car->gameObject());
    engine.RunFrames(1);
  }
}

// The pause menu slows time to nearly nothing and shortens the physics step with it: the parked vehicle
// must stay where it is, whole, and drive on afterwards.
TEST_F(VehicleWorld, APausedVehicleStaysPut) {
  TolvaCarControllerV2* car = Spawn("Truck");
  Seconds(2);
  Vector3 parked = car->transform()->position();
  menu->InGame = engine::GameObject::Create("InGame")->transform();
  engine.RunFrames(1);
  menu->pause = true;
  Seconds(3);
  // Proves the pause took hold; otherwise a truck parked at normal speed would pass as well.
  ASSERT_LT(Time::timeScale(), 1e-3f);
  Vector3 paused = car->transform()->position();
  EXPECT_LT((paused - parked).Magnitude(), 0.05f) << paused.x << " " << paused.y << " " << paused.z;
  menu->pause = false;
  Seconds(1);
  EXPECT_LT((car->transform()->position() - parked).Magnitude(), 0.05f);
  EXPECT_GT(car->transform()->up().y, 0.99f);
}
