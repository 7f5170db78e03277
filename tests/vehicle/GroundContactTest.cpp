// Each vehicle template driven where wheels used to end up in the ground: no wheel's sphere reaches
// more than 2 cm into what is under it.
#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {
constexpr float kSlopeZ = 700;  // the foot of the 20° slope
}

class GroundContact : public VehicleWorld, public ::testing::WithParamInterface<const char*> {
 protected:
  GroundContact() {
    Destroy(GameObject::Find("Ground"));
    // 1 km of terrain, flat from z = -200 to a 20° slope at kSlopeZ.
    auto d = std::make_shared<TerrainData>();
    d->width = d->depth = 257;
    d->sizeX = d->sizeZ = 1024;
    d->heights.resize(257 * 257);
    for (int z = 0; z < 257; ++z)
      for (int x = 0; x < 257; ++x)
        d->heights[z * 257 + x] =
            std::clamp((z * 4.0f - 200 - kSlopeZ) * std::tan(20 * Mathf::Deg2Rad), 0.0f, 30.0f);
    auto* g = GameObject::Create("Terrain");
    g->transform()->SetPosition({-512, 0, -200});
    g->AddComponent<TerrainCollider>()->terrainData = d;
    // West of the run: a 0.3 m step over z 50..70, and a 0.4 m platform whose edge runs along x = -80.
    auto box = [](Vector3 centre, Vector3 size) {
      auto* b = GameObject::Create("Box");
      b->transform()->SetPosition(centre);
      b->AddComponent<BoxCollider>()->size = size;
    };
    box({-50, 0.15f, 60}, {20, 0.3f, 20});
    box({-90, 0.2f, 50}, {20, 0.4f, 200});
  }

  TolvaCarControllerV2* car = nullptr;
  std::vector<WheelCollider*> wheels;
  float deepest = 0;

  void Start(Vector3 at) {
    if (car) Destroy(car->gameObject());
    engine.RunFrames(1);
    car = Spawn(GetParam(), at);
    ASSERT_NE(car, nullptr);
    wheels = car->gameObject()->GetComponentsInChildren<WheelCollider>();
    deepest = 0;
    axes.vertical = axes.horizontal = 0;
  }
  // One frame, then how far each wheel's sphere reaches into the surface under its centre.
  void Frame() {
    engine.RunFrames(1);
    if (car->transform()->up().y < 0.5f) return;  // over on its side: no wheel is under it
    for (WheelCollider* w : wheels) {
      Vector3 c;
      w->GetWorldPose(&c, nullptr);
      RaycastHit hit;
      int mask = ~((1 << LayerMask::kVehicle) | (1 << LayerMask::kWheel));
      if (Physics::Raycast(c + Vector3::up() * 3, Vector3::down(), &hit, 10, mask))
        deepest = std::max(deepest, w->radius - Vector3::Dot(c - hit.point, hit.normal));
    }
  }
  template <typename Until>
  void RunUntil(float seconds, Until done) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frame();
  }
};

TEST_P(GroundContact, NoWheelEndsInTheGround) {
  enum Run { HardStop, IntoTheSlope, Drop, Step, BoxEdge };
  struct Case {
    const char* name;
    Run run;
    Vector3 at;
  };
  const Case cases[] = {
      {"hard stop from top speed", HardStop, {0, 0.4f, 0}},
      {"into the slope at top speed", IntoTheSlope, {0, 0.4f, kSlopeZ - 400}},
      {"a 1 m drop", Drop, {0, 1.4f, 0}},
      {"over a 0.3 m step", Step, {-50, 0.4f, 38}},
      {"along a box's edge", BoxEdge, {-82, 0.8f, 0}},
  };
  auto never = [] { return false; };
  for (const Case& c : cases) {
    Start(c.at);
    engine.RunFrames(60);
    switch (c.run) {
      case HardStop:
        axes.vertical = 1;
        RunUntil(45, [&] { return car->speed >= car->maxRec - 1; });
        axes.vertical = -1;
        RunUntil(30, [&] { return car->speed < 0.1f; });
        axes.vertical = 0;
        RunUntil(3, never);
        break;
      case IntoTheSlope:
        axes.vertical = 1;
        RunUntil(120, [&] { return car->transform()->position().z > kSlopeZ + 20; });
        break;
      case Drop: RunUntil(4, never); break;
      case Step:
        axes.vertical = 1;
        RunUntil(30, [&] { return car->transform()->position().z > 80; });
        break;
      case BoxEdge: {
        // The right wheels' centres 5 cm inside the platform's edge, crawling along it.
        float half = car->FrontRightWheelCollider->transform()->localPosition().x;
        car->transform()->SetPosition({-80.05f - half, 0.8f, 0});
        RunUntil(1, never);
        axes.vertical = 0.3f;
        RunUntil(10, never);
        break;
      }
    }
    EXPECT_LE(deepest, 0.02f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, GroundContact, ::testing::Values("Truck", "SixWheelTruck", "Jeep", "ATV"),
                         [](const auto& info) { return std::string(info.param); });

// A load in the cargo truck's bed sits right over the rear wheels, where their sweep starts: the wheels
// never stand on what the vehicle carries, so the parked truck stays level and the load where it was.
TEST_F(VehicleWorld, WheelsNeverStandOnTheVehiclesOwnLoad) {
  TolvaCarControllerV2* car = Spawn("CargoTruck");
  ASSERT_NE(car, nullptr);
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetParent(car->transform(), false);
  crate->transform()->SetLocalPosition({0.6f, 1.81f, -1.8f});
  crate->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>()->mass = 60;
  Seconds(3);
  EXPECT_NEAR(car->transform()->up().z, 0, 0.01f) << "the truck pitched over its load";
  Vector3 local = car->transform()->InverseTransformPoint(crate->transform()->position());
  EXPECT_NEAR(local.z, -1.8f, 0.05f) << "the load slid along the bed";
  EXPECT_NEAR(local.y, 1.8f, 0.05f);
}
