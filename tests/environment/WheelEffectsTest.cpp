/*
 * Checks what wheels and canopies do on a simulated cart: water spray and its sound, mud clumps, a
 * stone stuck in the tyre, and cloth that wets and dries. Cart builds the ground, body and four
 * wheels; its tests set motor torque through Drive and then run frames, so the effects answer to
 * simulated wheel speed. MudThrow adds a separate wheel model bound to the first wheel. Values
 * that components set up for themselves are read after a short run, once they have started.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneBuilder.h"
#include "game/environment/KucukTaslar.h"
#include "game/environment/TekerFosu.h"
#include "game/environment/TekerScripti.h"
#include "game/environment/Tente.h"
#include "game/environment/WaterTrigger.h"
#include "tests/environment/EnvironmentFixture.h"

using namespace engine;

namespace {

// A small four-wheeled cart on flat ground; the test drives its wheels with motor torque.
class Cart : public EnvWorld {
 protected:
  GameObject* body = Make("Cart", {0, 0.9f, 0});
  std::vector<WheelCollider*> wheels;
  // One folder per process: ctest runs the cart's tests side by side.
  std::filesystem::path content =
      std::filesystem::temp_directory_path() / ("env_wheel_content_" + std::to_string(getpid()));

  Cart() {
    auto* ground = Make("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {400, 1, 400};
    body->AddComponent<BoxCollider>()->size = {1.2f, 0.4f, 2};
    body->AddComponent<Rigidbody>()->mass = 400;
    // The order matters: front left, front right, rear left, rear right. Tests take indices 0 and
    // 1 as the front axle.
    for (Vector3 at :
         {Vector3{-0.7f, -0.2f, 0.8f}, {0.7f, -0.2f, 0.8f}, {-0.7f, -0.2f, -0.8f}, {0.7f, -0.2f, -0.8f}}) {
      auto* w = Make("WheelCollider", at, body)->AddComponent<WheelCollider>();
      w->radius = 0.35f;
      w->mass = 20;
      w->suspensionSpring.spring = 20000;
      w->suspensionSpring.damper = 1500;
      wheels.push_back(w);
    }
    std::filesystem::create_directories(content / "templates");
    std::ofstream(content / "templates" / "Clump.template.json") << R"({"name": "Clump"})";
    // The folder is made and deleted again for each test, so templates remembered from an earlier
    // test in the same process are dropped before this one loads its own.
    ClearTemplateCache();
  }
  ~Cart() override { std::filesystem::remove_all(content); }
  void Drive(float torque) {
    for (auto* w : wheels) w->motorTorque = torque, w->brakeTorque = 0;
  }
};

// The spray rule by wheel speed: it grows to 80 rpm, and just below that the drops are largest.
TEST_F(Cart, SprayAndSplashFollowTheWheelsSpeedInWater) {
  GameObject* wheelObject = wheels[0]->gameObject();
  Make("Spray", {}, wheelObject)->AddComponent<ParticleSystem>();
  auto* fosu = wheelObject->AddComponent<TekerFosu>();
  Seconds(0.1f);
  ParticleSystem* spray = fosu->myPart.get();
  ASSERT_NE(spray, nullptr);
  AudioSource* sound = fosu->AS.get();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->spatialBlend, 1.0f);
  EXPECT_EQ(sound->maxDistance, 15.0f);

  Seconds(1);
  EXPECT_NEAR(wheels[0]->rpm(), 0, 1) << "the cart stands";
  // The pond appears around the standing cart instead of the cart driving in; its length of 400
  // keeps the wheel in water through the acceleration below.
  GameObject* pond = Zone("Pond", "Water", {0, 0, 0}, {40, 1.5f, 400});
  pond->AddComponent<WaterTrigger>();
  Seconds(0.1f);
  EXPECT_TRUE(fosu->GetIn);
  EXPECT_EQ(spray->startSize, 0) << "a wheel in water standing still throws nothing";
  EXPECT_FALSE(spray->isPlaying());
  EXPECT_EQ(sound->volume, 0);

  // Drive until past 80 rpm, sampling the rule on the way.
  Drive(400);
  bool sawBelow = false;
  for (int frame = 0; frame < 600 && std::fabs(wheels[0]->rpm()) < 120; ++frame) {
    engine.RunFrames(1);
    float r = std::fabs(wheels[0]->rpm());
    // The window stops short of 80 because the size falls there from nearly 2 to 1, and the wheel
    // may speed up between the effect's update and this reading. Inside it, 40 rpm gives size 1
    // and speed 2.5.
    if (r > 5 && r < 78) {
      sawBelow = true;
      EXPECT_NEAR(spray->startSize, r / 40, 0.1f);
      EXPECT_NEAR(spray->startSpeed, r / 80 * 5, 0.2f);
      EXPECT_TRUE(spray->isPlaying());
    }
  }
  // Without this the loop could pass having checked no sample at all.
  EXPECT_TRUE(sawBelow);
  ASSERT_GE(std::fabs(wheels[0]->rpm()), 80);
  engine.RunFrames(1);
  EXPECT_EQ(spray->startSize, 1);
  EXPECT_EQ(spray->startSpeed, 5);
  EXPECT_EQ(sound->volume, 1);
  pond->SetActive(false);
  engine.RunFrames(1);
  EXPECT_FALSE(fosu->GetIn);
  EXPECT_EQ(spray->startSize, 0);
  EXPECT_EQ(sound->volume, 0);
  EXPECT_FALSE(sound->isPlaying()) << "out of water the loop pauses";
}

// Each wheel feels the water through a trigger sphere of its own, all four on the one body.
TEST_F(Cart, EveryWheelInTheWaterKnowsIt) {
  std::vector<TekerFosu*> fosu;
  for (auto* w : wheels) {
    auto* sphere = w->gameObject()->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.35f;
    fosu.push_back(w->gameObject()->AddComponent<TekerFosu>());
  }
  // This zone covers z from 0.2 to 1.4. The rear spheres, at -0.8 with radius 0.35, reach no
  // further than -0.45, so they stay dry.
  Zone("Ford", "Water", {0, 0, 0.8f}, {6, 1, 1.2f})
      ->AddComponent<WaterTrigger>();  // under the front axle only
  Seconds(0.5f);
  EXPECT_TRUE(fosu[0]->GetIn);
  EXPECT_TRUE(fosu[1]->GetIn);
  EXPECT_FALSE(fosu[2]->GetIn);
  EXPECT_FALSE(fosu[3]->GetIn);
  // The second zone covers z from -1.4 to -0.2 and misses the front wheels, which must keep their
  // state while the rear ones gain theirs on the same body.
  Zone("Pool", "Water", {0, 0, -0.8f}, {6, 1, 1.2f})->AddComponent<WaterTrigger>();
  Seconds(0.5f);
  for (auto* f : fosu) EXPECT_TRUE(f->GetIn);
}

TEST(WheelSpray, JustBelowEightyRpmTheSprayIsBiggerThanAtEightyAndAboveAndStillIsSilent) {
  struct Case {
    float rpm;
    bool inWater;
    float speed, size, volume;
  };
  // In water and below 80 the speed is rpm / 80 * 5 and the size rpm / 40, so 79 gives 4.9375 and
  // 1.975; from 80 on they hold at 5 and 1. The sign of the rpm does not matter, 0.2 rpm counts as
  // standing, and the volume equals the size.
  for (const Case& c : std::vector<Case>{{0, true, 0, 0, 0},
                                         {0.2f, true, 0, 0, 0},
                                         {-40, true, 2.5f, 1, 1},
                                         {79, true, 4.9375f, 1.975f, 1.975f},
                                         {80, true, 5, 1, 1},
                                         {200, true, 5, 1, 1},
                                         {79, false, 0, 0, 0}}) {
    SCOPED_TRACE(c.rpm);
    auto s = TekerFosu::SprayFor(c.rpm, c.inWater);
    EXPECT_FLOAT_EQ(s.speed, c.speed);
    EXPECT_FLOAT_EQ(s.size, c.size);
    EXPECT_FLOAT_EQ(s.volume, c.volume);
  }
}

// The wheel model: its first child holds the clumps; the curve runs along three points beside it.
class MudThrow : public Cart {
 protected:
  GameObject* model = Make("WheelModel", {-0.7f, 0.35f, 0.8f});
  GameObject* holder = Make("Holder", {}, model);
  TekerScripti* wheel = model->AddComponent<TekerScripti>();

  MudThrow() {
    wheel->myWheel = wheels[0];
    wheel->MyCamur = TemplateRef{"Clump", content.string()};
    wheel->Offset = 0.1f;
    // The points lie at z = 0.5, 0.8 and 1.1, that is up to 0.3 either side of the holder, which
    // the distance check on the clumps relies on.
    for (float z : {-0.3f, 0.0f, 0.3f})
      wheel->Cizgi.emplace_back(Make("P", {-0.7f, 0.1f, 0.8f + z})->transform());
    wheel->inMud = true;
  }
};

TEST_F(MudThrow, AWheelSpinningForwardInMudThrowsAClumpEveryFifthOfASecondUpToTwenty) {
  Drive(300);
  Seconds(1);
  int early = holder->transform()->childCount();
  EXPECT_GE(early, 3);
  EXPECT_LE(early, 6);
  // Seven seconds at five clumps a second would make about 35, so the exact count shows the cap
  // holding.
  Seconds(6);
  EXPECT_EQ(holder->transform()->childCount(), TekerScripti::kMaxClumps);
  for (Transform* c : holder->transform()->children()) {
    float z = holder->transform()->InverseTransformPoint(c->position()).z;
    EXPECT_LE(std::fabs(z), 0.3f + 0.1f + 0.01f) << "on the curve, scattered by at most Offset";
  }
  // One clump drops off: the wheel throws again.
  Destroy(holder->transform()->GetChild(0)->gameObject());
  Seconds(0.5f);
  EXPECT_EQ(holder->transform()->childCount(), TekerScripti::kMaxClumps);
}

TEST_F(MudThrow, NoMudInReverseOrOutOfMud) {
  Drive(-300);
  Seconds(2);
  // A wheel that never got going would also throw nothing, so the test first makes sure it is
  // turning backwards.
  ASSERT_LT(wheels[0]->rpm(), -10);
  EXPECT_EQ(holder->transform()->childCount(), 0) << "reversing";
  Drive(300);
  wheel->inMud = false;
  Seconds(2);
  ASSERT_GT(wheels[0]->rpm(), 10);
  EXPECT_EQ(holder->transform()->childCount(), 0) << "forward on firm ground";
}

TEST_F(MudThrow, AStoneInTheTyreDropsAfterFiveToFourteenSecondsOfForwardTurning) {
  GameObject* stuck = Make("Stuck", {}, holder);
  GameObject* stone = Make("Stone", {0, 0, 0}, stuck);
  stone->SetActive(false);
  auto* taslar = stuck->AddComponent<KucukTaslar>();
  wheel->inMud = false;
  Seconds(0.1f);
  float limit = taslar->myLimit;
  EXPECT_GE(limit, 5);
  EXPECT_LE(limit, 14);
  EXPECT_EQ(limit, std::floor(limit));
  // Twenty seconds exceeds the largest limit of 14, so a timer running on a standing wheel would
  // have let the stone go.
  Seconds(20);  // standing: the timer does not run
  EXPECT_TRUE(stuck->activeSelf());
  EXPECT_FALSE(stone->activeSelf());
  Drive(300);
  Seconds(limit + 1.5f);
  EXPECT_TRUE(stone->activeSelf());
  EXPECT_EQ(stone->transform()->parent(), holder->transform());
}

TEST_F(EnvWorld, TheCanopyGoesDarkInASecondOfWaterAndDriesThirtyTimesSlower) {
  GameObject* canopy = Make("Canopy");
  auto* renderer = canopy->AddComponent<MeshRenderer>();
  auto* tente = canopy->AddComponent<Tente>();
  tente->MyMat = renderer;
  tente->Islak = true;
  Seconds(1);
  // Each frame closes 1/60 of the gap: (59/60)^60 of white is left after a second.
  float wet1 = std::pow(59.0f / 60.0f, 60.0f);
  EXPECT_NEAR(tente->MyColor.r, wet1, 1e-3f);
  EXPECT_EQ(renderer->material()->color, tente->MyColor);
  EXPECT_EQ(tente->MyColor.a, 1);
  Seconds(9);
  EXPECT_EQ(tente->MyColor, Color(0, 0, 0, 1));
  tente->Islak = false;
  Seconds(30);
  // Drying closes 1/60/30 = 1/1800 of the gap per frame, so 30 s, or 1800 frames, brings the
  // colour from black to about 0.63 of white.
  float dry30 = 1 - std::pow(1 - 1.0f / 1800, 1800.0f);
  EXPECT_NEAR(tente->MyColor.r, dry30, 2e-3f);
}

}  // namespace

namespace {

// A canopy on the vehicle's body shares its one trigger contact; the water volume tells it.
TEST_F(Cart, ACanopyOnTheBodyGetsWetInAWaterVolumeAndDriesOutOfIt) {
  GameObject* canopy = Make("Canopy", {0, 0.4f, -0.5f}, body);
  auto* tente = canopy->AddComponent<Tente>();
  tente->MyMat = canopy->AddComponent<MeshRenderer>();
  // The volume is created around the cart and later switched off, so both changes come without the
  // cart moving.
  GameObject* deep = Zone("Deep", "Water", {0, 0, 0}, {40, 4, 400});
  deep->AddComponent<WaterTrigger>();
  Seconds(0.2f);
  EXPECT_TRUE(tente->Islak);
  deep->SetActive(false);
  Seconds(0.2f);
  EXPECT_FALSE(tente->Islak);
}

}  // namespace
