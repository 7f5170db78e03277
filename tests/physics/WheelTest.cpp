#include <cmath>

#include "PhysicsFixture.h"

using namespace engine;

namespace {
struct Vehicle {
  Rigidbody* body;
  std::vector<WheelCollider*> wheels;
  float Speed() const { return body->velocity().Magnitude(); }
};

// A box chassis with wheels at its corners (and a middle axle for six), springs scaled to the mass.
Vehicle MakeVehicle(Vector3 at, float mass, int wheelCount, float mu = 1.75f) {
  auto* root = GameObject::Create("Vehicle");
  root->transform()->SetPosition(at);
  root->AddComponent<BoxCollider>()->size = {2, 0.6f, 4};
  Vehicle v;
  v.body = root->AddComponent<Rigidbody>();
  v.body->mass = mass;
  v.body->angularDrag = 0.05f;
  std::vector<float> axles =
      wheelCount == 6 ? std::vector<float>{1.6f, 0, -1.6f} : std::vector<float>{1.6f, -1.6f};
  for (float z : axles)
    for (float x : {-1.0f, 1.0f}) {
      auto* o = GameObject::Create("Wheel");
      o->transform()->SetParent(root->transform(), false);
      o->transform()->SetLocalPosition({x, -0.3f, z});
      auto* w = o->AddComponent<WheelCollider>();
      w->radius = 0.4f;
      w->suspensionSpring.spring = mass / wheelCount * 60;
      w->suspensionSpring.damper = mass / wheelCount * 8;
      w->forwardFriction.stiffness = mu;
      w->sidewaysFriction.stiffness = mu;
      v.wheels.push_back(w);
    }
  return v;
}

float TotalLoad(const Vehicle& v) {
  float sum = 0;
  for (auto* w : v.wheels) {
    WheelHit hit;
    if (w->GetGroundHit(&hit)) sum += hit.force;
  }
  return sum;
}
}  // namespace

// Where a wheel meets the ground, on every kind of ground: flat box, mesh and terrain; a mesh ledge's
// edge and corner. A wheel of radius 0.5 hangs from y = 1.2 with 1 m of travel.
TEST_F(PhysicsTest, WheelSweepFindsTheFirstTouch) {
  constexpr float R = 0.5f, H = 0.5f;
  enum Ground { Box, Mesh, Terrain, Ledge };
  struct Case {
    const char* name;
    Ground ground;
    float x, z;
    Vector3 point;
  };
  float a = 0.3f, b = 0.2f;
  const Case cases[] = {
      {"box", Box, 1, 1, {1, 0, 1}},
      {"mesh", Mesh, 1, 1, {1, 0, 1}},
      {"terrain", Terrain, 1, 1, {1, 0, 1}},
      {"ledge edge", Ledge, 0, -a, {0, H, 0}},
      {"ledge corner", Ledge, 4 + a, -b, {4, H, 0}},
  };
  for (const Case& c : cases) {
    auto* g = GameObject::Create("Ground");
    if (c.ground == Box) {
      g->transform()->SetPosition({0, -0.5f, 0});
      g->AddComponent<BoxCollider>()->size = {20, 1, 20};
    } else if (c.ground == Terrain) {
      auto data = std::make_shared<TerrainData>();
      data->width = data->depth = 9;
      data->sizeX = data->sizeZ = 16;
      data->heights.assign(81, 0.0f);
      g->transform()->SetPosition({-8, 0, -8});
      g->AddComponent<TerrainCollider>()->terrainData = data;
    } else {
      auto mesh = std::make_shared<MeshData>();
      if (c.ground == Mesh) {
        mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        mesh->triangles = {0, 2, 1, 0, 3, 2};
      } else {
        // A platform of height H over z 0..4, x -4..4, with its front face at z = 0 and open sides.
        mesh->vertices = {{-4, H, 0}, {4, H, 0}, {4, H, 4}, {-4, H, 4}, {4, 0, 0}, {-4, 0, 0}};
        mesh->triangles = {0, 2, 1, 0, 3, 2, 0, 1, 4, 0, 4, 5};
      }
      g->AddComponent<MeshCollider>()->sharedMesh = mesh;
    }
    auto* root = GameObject::Create("Rig");
    root->transform()->SetPosition({c.x, 1.2f, c.z});
    root->AddComponent<Rigidbody>()->useGravity = false;
    auto* o = GameObject::Create("Wheel");
    o->transform()->SetParent(root->transform(), false);
    auto* w = o->AddComponent<WheelCollider>();
    w->radius = R;
    w->suspensionDistance = 1;
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(&hit)) << c.name;
    EXPECT_LT(Vector3::Distance(hit.point, c.point), 0.01f) << c.name << " " << hit.point;
    // The normal points from the touched point to the sphere's centre there.
    Vector3 centre = {c.x, c.point.y, c.z};
    Vector3 offset = {c.x - c.point.x, 0, c.z - c.point.z};
    centre.y += std::sqrt(R * R - offset.SqrMagnitude());
    Vector3 normal = (centre - c.point).Normalized();
    EXPECT_GT(Vector3::Dot(hit.normal, normal), 0.999f) << c.name << " " << hit.normal;
    EXPECT_EQ(hit.collider, g->GetComponent<Collider>()) << c.name;
    Destroy(root);
    Destroy(g);
    Steps(1);
  }
}

TEST_F(PhysicsTest, WheelLoadsCarryTheVehicleWeight) {
  struct Case {
    float mass;
    int wheels;
  } cases[] = {{1000, 4}, {3000, 4}, {8000, 6}};
  for (const Case& c : cases) {
    GameObject* ground = Ground();
    Vehicle v = MakeVehicle({0, 1.2f, 0}, c.mass, c.wheels);
    Steps(250);
    EXPECT_NEAR(TotalLoad(v), c.mass * 9.81f, c.mass * 9.81f * 0.01f) << c.mass;
    for (auto* w : v.wheels) EXPECT_TRUE(w->isGrounded());
    Destroy(v.body->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

TEST_F(PhysicsTest, AirborneWheelSpinsUpAsTorqueOverInertia) {
  Vehicle v = MakeVehicle({0, 50, 0}, 1000, 4);
  v.body->useGravity = false;
  WheelCollider* w = v.wheels[0];
  w->wheelDampingRate = 0;
  w->motorTorque = 20;
  Steps(50);
  float inertia = 0.5f * w->mass * w->radius * w->radius;
  float expected = 20 * 1.0f / inertia * 60 / (2 * Mathf::PI);
  EXPECT_FALSE(w->isGrounded());
  EXPECT_NEAR(w->rpm(), expected, expected * 0.01f);
}

TEST_F(PhysicsTest, RollingWheelMatchesGroundSpeed) {
  Ground();
  Vehicle v = MakeVehicle({0, 1.0f, 0}, 1500, 4);
  Steps(50);
  v.body->SetVelocity({0, 0, 10});
  Steps(50);
  float speed = v.body->velocity().z;
  ASSERT_GT(speed, 5);
  for (auto* w : v.wheels) {
    float surface = w->rpm() * 2 * Mathf::PI / 60 * w->radius;
    EXPECT_NEAR(surface, speed, speed * 0.05f);
  }
}

TEST_F(PhysicsTest, SteeringTurnsTheRightWay) {
  Ground();
  Vehicle v = MakeVehicle({0, 1.0f, 0}, 1500, 4);
  Steps(50);
  for (int i : {0, 1}) v.wheels[i]->steerAngle = 20;
  for (int i : {2, 3}) v.wheels[i]->motorTorque = 400;
  Steps(150);
  Vector3 forward = v.body->transform()->forward();
  EXPECT_GT(v.body->transform()->position().z, 2);
  EXPECT_GT(forward.x, 0.1f);  // right is +X
}

// Braking with locked wheels stops in v² / 2μg and then stays at rest.
TEST_F(PhysicsTest, BrakingDistanceAndRest) {
  Ground();
  Vehicle v = MakeVehicle({0, 1.0f, 0}, 1500, 4, 0.8f);
  for (auto* w : v.wheels) {
    w->forwardFriction.asymptoteValue = w->forwardFriction.extremumValue;
  }
  Steps(50);
  v.body->SetVelocity({0, 0, 15});
  Steps(50);
  float start = v.body->transform()->position().z;
  float speed = v.body->velocity().z;
  for (auto* w : v.wheels) w->brakeTorque = 20000;
  Steps(300);
  float distance = v.body->transform()->position().z - start;
  float expected = speed * speed / (2 * 0.8f * 9.81f);
  EXPECT_NEAR(distance, expected, expected * 0.1f);
  EXPECT_LT(v.Speed(), 0.01f);
}

// Parked with the brakes on a slope: holds while tan θ < μ, otherwise slides.
TEST_F(PhysicsTest, ParkedOnASlope) {
  struct Case {
    float degrees, mu;
    bool holds;
  } cases[] = {{5, 1, true}, {15, 1, true}, {30, 1, true}, {30, 0.4f, false}};
  for (const Case& c : cases) {
    auto* slope = GameObject::Create("Slope");
    slope->transform()->SetEulerAngles({-c.degrees, 0, 0});  // rises towards +Z
    slope->AddComponent<BoxCollider>()->size = {200, 1, 200};
    Quaternion tilt = slope->transform()->rotation();
    Vehicle v = MakeVehicle(tilt * Vector3(0, 1.5f, 0), 1500, 4, c.mu);
    v.body->transform()->SetRotation(tilt);
    for (auto* w : v.wheels) {
      w->brakeTorque = 20000;
      w->forwardFriction.stiffness = w->sidewaysFriction.stiffness = c.mu;
    }
    Steps(100);
    Vector3 start = v.body->transform()->position();
    Steps(500);
    float moved = Vector3::Distance(v.body->transform()->position(), start);
    if (c.holds) {
      EXPECT_LT(moved, 0.01f) << c.degrees << "° at " << c.mu;
    } else {
      EXPECT_GT(moved, 1.0f) << c.degrees << "° at " << c.mu;
    }
    Destroy(v.body->gameObject());
    Destroy(slope);
    Steps(1);
  }
}

// Dropped onto its wheels, a vehicle never ends up with more energy than it started with.
TEST_F(PhysicsTest, DropNeverGainsEnergy) {
  Ground();
  Vehicle v = MakeVehicle({0, 2.5f, 0}, 2000, 4);
  auto energy = [&] {
    float speed = v.body->velocity().Magnitude();
    return 0.5f * 2000 * speed * speed + 2000 * 9.81f * v.body->transform()->position().y;
  };
  float start = energy();
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    ASSERT_LE(energy(), start * 1.001f) << "step " << i;
  }
}

// The weight shares balance about the centre of mass, so the body rests level wherever that sits.
TEST_F(PhysicsTest, SprungMassBalancesAboutTheCentreOfMass) {
  struct Case {
    int wheels;
    float comZ;
  } cases[] = {{4, 0}, {4, 0.8f}, {4, -0.5f}, {6, 0.6f}};
  for (const Case& c : cases) {
    GameObject* ground = Ground();
    Vehicle v = MakeVehicle({0, 1.2f, 0}, 3000, c.wheels);
    v.body->centerOfMass = {0, 0, c.comZ};
    Steps(250);
    float sum = 0, moment = 0;
    for (auto* w : v.wheels) {
      sum += w->sprungMass();
      moment += w->sprungMass() * (w->transform()->localPosition().z - c.comZ);
    }
    EXPECT_NEAR(sum, 3000, 1) << c.wheels << " " << c.comZ;
    EXPECT_NEAR(moment, 0, 3000 * 0.001f) << c.wheels << " " << c.comZ;
    float pitch = std::asin(v.body->transform()->forward().y) * Mathf::Rad2Deg;
    EXPECT_LT(std::fabs(pitch), 0.3f) << c.wheels << " " << c.comZ;
    EXPECT_NEAR(TotalLoad(v), 3000 * 9.81f, 3000 * 9.81f * 0.01f) << c.wheels << " " << c.comZ;
    Destroy(v.body->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

// Tyre forces act at forceAppPointDistance above the resting wheel base: raised to the centre of
// mass's height, cornering barely rolls the body.
TEST_F(PhysicsTest, RaisedForcePointRollsTheBodyLess) {
  auto roll = [this](float distance) {
    GameObject* ground = Ground();
    Vehicle v = MakeVehicle({0, 1.0f, 0}, 1500, 4);
    for (auto* w : v.wheels) w->forceAppPointDistance = distance;
    Steps(50);
    v.body->SetVelocity({0, 0, 12});
    for (int i : {0, 1}) v.wheels[i]->steerAngle = 12;
    for (int i : {2, 3}) v.wheels[i]->motorTorque = 300;
    Steps(50);
    float most = 0;
    for (int i = 0; i < 50; ++i) {
      Steps(1);
      most = std::max(most, std::fabs(std::asin(v.body->transform()->right().y) * Mathf::Rad2Deg));
    }
    Destroy(v.body->gameObject());
    Destroy(ground);
    Steps(1);
    return most;
  };
  float low = roll(0), high = roll(0.825f);  // 0.825: the centre of mass's height above the base
  EXPECT_GT(low, 0.5f);
  EXPECT_LT(high, low * 0.3f);
}

// A parked vehicle sleeps until its wheels are given torque or steering.
TEST_F(PhysicsTest, WheelInputWakesAParkedVehicle) {
  enum Input { Nothing, Motor, Brake, Steer };
  for (Input input : {Nothing, Motor, Brake, Steer}) {
    GameObject* ground = Ground();
    Vehicle v = MakeVehicle({0, 1.2f, 0}, 1500, 4);
    Steps(150);
    v.body->Sleep();
    Steps(5);
    ASSERT_TRUE(v.body->IsSleeping()) << input;
    WheelCollider* w = v.wheels[3];
    if (input == Motor) w->motorTorque = 200;
    if (input == Brake) w->brakeTorque = 500;
    if (input == Steer) w->steerAngle = 10;
    Steps(1);
    EXPECT_EQ(v.body->IsSleeping(), input == Nothing) << input;
    Destroy(v.body->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

// Parked on the flat with a light brake and kept awake, a vehicle stays where it stopped.
TEST_F(PhysicsTest, ParkedAwakeVehicleDoesNotCreep) {
  struct Case {
    int wheels;
    float brake;
  } cases[] = {{4, 160}, {6, 220}, {4, 36}};
  for (const Case& c : cases) {
    GameObject* ground = Ground();
    Vehicle v = MakeVehicle({0, 1.2f, 0}, 2500, c.wheels);
    for (auto* w : v.wheels) w->brakeTorque = c.brake;
    Steps(150);
    Vector3 start = v.body->transform()->position();
    for (int i = 0; i < 500; ++i) {
      v.body->WakeUp();
      Steps(1);
    }
    float moved = Vector3::Distance(v.body->transform()->position(), start);
    EXPECT_LT(moved, 0.01f) << c.wheels << " wheels, brake " << c.brake;
    Destroy(v.body->gameObject());
    Destroy(ground);
    Steps(1);
  }
}

namespace {
GameObject* FlatTerrain(float height = 0) {
  auto data = std::make_shared<TerrainData>();
  data->width = data->depth = 9;
  data->sizeX = data->sizeZ = 32;
  data->heights.assign(81, height);
  auto* g = GameObject::Create("Terrain");
  g->transform()->SetPosition({-16, 0, -16});
  g->AddComponent<TerrainCollider>()->terrainData = data;
  return g;
}
// A one-sided platform of height 0.5 over z 0..4, x -4..4: its top, and its front face at z = 0.
GameObject* Ledge() {
  auto mesh = std::make_shared<MeshData>();
  mesh->vertices = {{-4, 0.5f, 0}, {4, 0.5f, 0}, {4, 0.5f, 4}, {-4, 0.5f, 4}, {4, 0, 0}, {-4, 0, 0}};
  mesh->triangles = {0, 2, 1, 0, 3, 2, 0, 1, 4, 0, 4, 5};
  auto* g = GameObject::Create("Ledge");
  g->AddComponent<MeshCollider>()->sharedMesh = mesh;
  return g;
}
}  // namespace

// Wherever a wheel's mount ends up, in or under the ground, its contact pushes towards the mount: the
// normal never faces away from it, and a wheel inside the ground bottoms out on the surface it must
// rise to. A wheel of radius 0.5 with 0.3 m of travel, its mount at `at`.
TEST_F(PhysicsTest, ContactNormalNeverFacesAwayFromTheMount) {
  enum Kind { Box, Ledge_, Terrain };
  struct Case {
    const char* name;
    Kind ground;
    Vector3 at;
    float leastUp;  // the normal's least upward part
    bool bottomed;
    float surface;  // the contact's height, or NaN where it lies on an edge
  };
  const float edge = std::nanf("");
  const Case cases[] = {
      {"ledge edge, overlapping it", Ledge_, {0, 0.6f, -0.2f}, 0.3f, true, edge},
      {"ledge corner, overlapping it", Ledge_, {4.2f, 0.6f, -0.2f}, 0.3f, true, edge},
      {"under the ledge's top, behind its face", Ledge_, {0, 0.3f, 0.3f}, 0.99f, true, 0.5f},
      {"inside a box", Box, {1, -0.2f, 1}, 0.99f, true, 0},
      {"deep inside a box", Box, {1, -0.45f, 1}, 0.99f, true, 0},
      {"below a terrain", Terrain, {1, -0.3f, 1}, 0.99f, true, 0},
      {"far below a terrain", Terrain, {1, -0.9f, 1}, 0.99f, true, 0},
  };
  for (const Case& c : cases) {
    GameObject* g;
    if (c.ground == Box) {
      g = Ground();
      g->GetComponent<BoxCollider>()->size = {20, 1, 20};
    } else if (c.ground == Terrain) {
      g = FlatTerrain();
    } else {
      g = Ledge();
    }
    auto* root = GameObject::Create("Rig");
    root->transform()->SetPosition(c.at);
    root->AddComponent<Rigidbody>()->useGravity = false;
    auto* o = GameObject::Create("Wheel");
    o->transform()->SetParent(root->transform(), false);
    auto* w = o->AddComponent<WheelCollider>();
    w->radius = 0.5f;
    w->suspensionDistance = 0.3f;
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(&hit)) << c.name;
    EXPECT_GE(hit.normal.y, c.leastUp) << c.name << " " << hit.normal;
    if (c.bottomed) {
      EXPECT_FLOAT_EQ(w->compression(), 0.3f) << c.name;
    }
    if (!std::isnan(c.surface)) {
      EXPECT_NEAR(hit.point.y, c.surface, 0.01f) << c.name << " " << hit.point;
    }
    Destroy(root);
    Destroy(g);
    Steps(1);
  }
}

// A vehicle whose mounts start 15 cm inside the ground is pushed out onto it, on every kind of ground,
// and settles with no wheel in it.
TEST_F(PhysicsTest, WheelsStartingInsideTheGroundArePushedOut) {
  enum Kind { Box, Mesh, Terrain };
  for (Kind ground : {Box, Mesh, Terrain}) {
    GameObject* g;
    if (ground == Box) {
      g = Ground();
    } else if (ground == Terrain) {
      g = FlatTerrain();
    } else {
      auto mesh = std::make_shared<MeshData>();
      mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
      mesh->triangles = {0, 2, 1, 0, 3, 2};
      g = GameObject::Create("Mesh");
      g->AddComponent<MeshCollider>()->sharedMesh = mesh;
    }
    Vehicle v = MakeVehicle({0, 0.15f, 0}, 1500, 4);  // mounts 0.3 m below the root
    float lowest = 0;
    for (int i = 0; i < 150; ++i) {
      Steps(1);
      if (i < 25) continue;  // a second to rise
      for (auto* w : v.wheels) {
        Vector3 centre;
        w->GetWorldPose(&centre, nullptr);
        lowest = std::min(lowest, centre.y - w->radius);
      }
    }
    EXPECT_GT(lowest, -0.02f) << ground;
    for (auto* w : v.wheels) EXPECT_TRUE(w->isGrounded()) << ground;
    EXPECT_NEAR(TotalLoad(v), 1500 * 9.81f, 1500 * 9.81f * 0.02f) << ground;
    Destroy(v.body->gameObject());
    Destroy(g);
    Steps(1);
  }
}

// Two fresh worlds with the same driven, steered vehicle over a terrain and a step give the same state
// hash after every step.
TEST(PhysicsDeterminism, WheeledWorldsGiveIdenticalHashesEveryStep) {
  auto run = [] {
    Engine engine;
    PhysicsWorld physics;
    Time::SetFixedDeltaTime(0.02f);
    auto data = std::make_shared<TerrainData>();
    data->width = data->depth = 17;
    data->sizeX = data->sizeZ = 64;
    data->heights.resize(17 * 17);
    for (int i = 0; i < 17 * 17; ++i) data->heights[i] = 0.05f * ((i * 7) % 5);
    auto* t = GameObject::Create("Terrain");
    t->transform()->SetPosition({-32, 0, -32});
    t->AddComponent<TerrainCollider>()->terrainData = data;
    auto* step = GameObject::Create("Step");
    step->transform()->SetPosition({0, 0.3f, 8});
    step->AddComponent<BoxCollider>()->size = {10, 0.3f, 4};
    Vehicle v = MakeVehicle({0, 1.2f, 0}, 1500, 4);
    for (int i : {2, 3}) v.wheels[i]->motorTorque = 600;
    for (int i : {0, 1}) v.wheels[i]->steerAngle = 6;
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 200; ++i) {
      engine.RunFrames(1, 0.02);
      hashes.push_back(physics.StateHash());
    }
    return hashes;
  };
  std::vector<uint64_t> a = run();
  EXPECT_EQ(a, run());
}
