// Cost of a 0.02 s physics step: a 257 × 257 terrain, 200 loose boxes (or none) and 0, 1, 4 or 8
// six-wheeled trucks, awake (never sleeping) or settled asleep; against the same boxes in raw Bullet and
// against Bullet's own raycast vehicle. Counters: mean and 99th percentile µs per step, µs per wheel.
// Times are the thread's CPU time, so other load on the machine blurs them less; the runs without
// boxes show the vehicles' own cost, which the boxes' narrow phase would otherwise drown.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

using namespace engine;

namespace {
// Builds a matching scene twice, through the engine's physics layer and directly in Bullet, then
// lets it settle and times single steps. Terrain, BoxSpot and TruckSpot feed both sides, so a
// change there moves both and keeps the figures comparable. A benchmark function fills its world,
// runs warm-up steps outside the timing, applies drive to awake trucks and hands a step callback
// to Measure, which does the timing and writes the counters. The registrations at the end pick the
// scene sizes and a fixed number of steps.
constexpr int kSide = 257;
// 257 samples span 256 cells, so 512 units of side put the samples 2 units apart.
constexpr float kSize = 512;

// Counts only the calling thread, so work that a step handed to other threads would not show up
// here.
double CpuMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

// Heights are stored row by row with x running fastest: sample (x, z) sits at index z * 257 + x.
// They stay within -3 to 3, below the spots where boxes and trucks are dropped.
std::shared_ptr<TerrainData> Terrain() {
  auto d = std::make_shared<TerrainData>();
  d->width = d->depth = kSide;
  d->sizeX = d->sizeZ = kSize;
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) d->heights.push_back(3 * std::sin(x * 0.05f) * std::cos(z * 0.04f));
  return d;
}
// Rows of 20 boxes, with each further row 4 units on in z and 1.5 higher. Box 45 is column 5 of
// row 2, at (-20, 11, -12). The 200 boxes end at z = 16, clear of the trucks at z = 40.
Vector3 BoxSpot(int i) { return {-40 + 4.0f * (i % 20), 8 + (i / 20) * 1.5f, -20 + 4.0f * (i / 20)}; }
Vector3 TruckSpot(int i) { return {-60 + 15.0f * i, 6, 40}; }

// Keeps a sample per step because a percentile needs the whole distribution; the clock is read
// right around the step, so storing the sample is not counted. With 500 steps the 99th percentile
// is sorted entry 495, which leaves four slower steps above it. Passing 0 wheels omits the
// per-wheel counter and avoids dividing by zero.
template <typename StepFn>
void Measure(benchmark::State& state, StepFn step, int wheels) {
  std::vector<double> times;
  for (auto _ : state) {
    double t0 = CpuMicros();
    step();
    times.push_back(CpuMicros() - t0);
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  double mean = sum / times.size();
  state.counters["mean_us"] = mean;
  state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  if (wheels) state.counters["us_per_wheel"] = mean / wheels;
}

// Our layer: state.range(0) trucks, state.range(1) 1 = asleep, state.range(2) boxes.
void BM_Layer(benchmark::State& state) {
  int trucks = static_cast<int>(state.range(0));
  bool asleep = state.range(1) != 0;
  int boxes = static_cast<int>(state.range(2));
  Engine engine;
  PhysicsWorld physics;
  auto* t = GameObject::Create("Terrain");
  // The collider's heights run from its corner, so half a side of offset centres the terrain on
  // the origin, where the raw Bullet heightfield also lies.
  t->transform()->SetPosition({-kSize / 2, 0, -kSize / 2});
  t->AddComponent<TerrainCollider>()->terrainData = Terrain();
  for (int i = 0; i < boxes; ++i) {
    auto* o = GameObject::Create("Box");
    o->transform()->SetPosition(BoxSpot(i));
    o->AddComponent<BoxCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    if (!asleep) rb->sleepThreshold = 0;
  }
  std::vector<WheelCollider*> wheels;
  for (int i = 0; i < trucks; ++i) {
    auto* root = GameObject::Create("Truck");
    root->transform()->SetPosition(TruckSpot(i));
    root->AddComponent<BoxCollider>()->size = {2.5f, 1, 7};
    auto* rb = root->AddComponent<Rigidbody>();
    rb->mass = 6000;
    if (!asleep) rb->sleepThreshold = 0;
    for (float z : {2.8f, 0.0f, -2.8f})
      for (float x : {-1.2f, 1.2f}) {
        auto* w = GameObject::Create("Wheel");
        w->transform()->SetParent(root->transform(), false);
        w->transform()->SetLocalPosition({x, -0.5f, z});
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.55f;
        // Parked trucks are braked from the start so that they can come to rest on the slopes
        // during the warm-up.
        wc->brakeTorque = asleep ? 30000 : 0;
        wheels.push_back(wc);
      }
  }
  // 500 steps are 10 s of simulated time, for the drop to end before timing. Motor torque comes
  // afterwards, or the trucks would have driven off before the first sample.
  for (int i = 0; i < 500; ++i) physics.PhysicsStep(0.02f);
  if (!asleep)
    for (auto* w : wheels) w->motorTorque = 800;
  Measure(
      state, [&] { physics.PhysicsStep(0.02f); }, static_cast<int>(wheels.size()));
}

// Many static colliders with one ray cast per step, as a level's scenery under the camera's cast:
// state.range(0) static boxes.
void BM_StaticScenery(benchmark::State& state) {
  int statics = static_cast<int>(state.range(0));
  Engine engine;
  PhysicsWorld physics;
  for (int i = 0; i < statics; ++i) {
    auto* o = GameObject::Create("Rock");
    o->transform()->SetPosition({4.0f * (i % 32), 0, 4.0f * (i / 32)});
    o->AddComponent<BoxCollider>();
  }
  auto* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 5, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>()->sleepThreshold = 0;
  for (int i = 0; i < 10; ++i) physics.PhysicsStep(0.02f);
  Measure(
      state,
      [&] {
        physics.PhysicsStep(0.02f);
        RaycastHit hit;
        // The ray drops from y = 20 to y = -30 over the rock at (60, 0, 60). That is index 15 * 32
        // + 15 = 495, so it exists in both the 1000 and the 10000 box run.
        Physics::Raycast({60, 20, 60}, {0, -1, 0}, &hit, 50);
      },
      0);
}

// Member order matters: the world is built from the addresses of the configuration, dispatcher,
// broadphase and solver, so they are declared before it. The world holds plain pointers to bodies
// and vehicles, while the vectors here own them.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> terrain;
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  std::unique_ptr<btVehicleRaycaster> raycaster;

  RawWorld(bool asleep, int boxes) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet's heightfield keeps a pointer to these samples instead of copying them, so the vector
    // must not be resized while the shape is in use.
    heights = Terrain()->heights;
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
    terrain = std::make_unique<btHeightfieldTerrainShape>(kSide, kSide, heights.data(), *lo, *hi, 1, false);
    terrain->setLocalScaling(btVector3(kSize / (kSide - 1), 1, kSize / (kSide - 1)));
    // Bullet centres a heightfield on the middle of its height range. Raising the body by that
    // middle puts the samples back at their own heights.
    Add(terrain.get(), 0, btVector3(0, (*lo + *hi) / 2, 0), false);
    for (int i = 0; i < boxes; ++i) {
      Vector3 p = BoxSpot(i);
      Add(&box, 1, btVector3(p.x, p.y, p.z), !asleep);
    }
  }
  // Mass 0 makes a static body, which needs no inertia. The shape is borrowed and must outlive the
  // body; the returned pointer stays valid as the vector grows, since the vector holds owning
  // pointers.
  btRigidBody* Add(btCollisionShape* s, float mass, btVector3 at, bool awake) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) s->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
    info.m_startWorldTransform.setOrigin(at);
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setSleepingThresholds(0.1f, 0.1f);  // what our layer's default sleep threshold gives
    if (awake) rb->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(rb.get());
    bodies.push_back(std::move(rb));
    return bodies.back().get();
  }
  // Call once per world: the vehicles keep a pointer to the raycaster, which a second call would
  // replace. The half extents 1.25, 0.5 and 3.5 match the 2.5 × 1 × 7 chassis of BM_Layer, as do
  // mass and wheel positions.
  void AddVehicles(int n, bool asleep) {
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    for (int i = 0; i < n; ++i) {
      Vector3 p = TruckSpot(i);
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(1.25f, 0.5f, 3.5f)));
      btRigidBody* chassis = Add(shapes.back().get(), 6000, btVector3(p.x, p.y, p.z), !asleep);
      auto v = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
      // Axis indices for right, up and forward: x, y and z, in line with the wheels' downward rays
      // and the chassis's length along z.
      v->setCoordinateSystem(0, 1, 2);
      for (float z : {2.8f, 0.0f, -2.8f})
        for (float x : {-1.2f, 1.2f})
          v->addWheel(btVector3(x, -0.5f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.25f, 0.55f, tuning,
                      z > 0);
      world.addAction(v.get());
      vehicles.push_back(std::move(v));
    }
  }
};

void BM_RawBullet(benchmark::State& state) {
  bool asleep = state.range(0) != 0;
  RawWorld raw(asleep, static_cast<int>(state.range(1)));
  // With zero substeps allowed, Bullet advances by exactly the time passed in, without
  // accumulating or interpolating, so one call is one step, like PhysicsStep.
  for (int i = 0; i < 500; ++i) raw.world.stepSimulation(0.02f, 0, 0.02f);
  Measure(
      state, [&] { raw.world.stepSimulation(0.02f, 0, 0.02f); }, 0);
}

// Drive here is a force, not a torque: 1500 N per wheel is close to BM_Layer's 800 torque on a
// 0.55 radius, about 1455 N.
void BM_RaycastVehicle(benchmark::State& state) {
  int trucks = static_cast<int>(state.range(0));
  bool asleep = state.range(1) != 0;
  RawWorld raw(asleep, static_cast<int>(state.range(2)));
  raw.AddVehicles(trucks, asleep);
  for (int i = 0; i < 500; ++i) raw.world.stepSimulation(0.02f, 0, 0.02f);
  if (!asleep)
    for (auto& v : raw.vehicles)
      for (int w = 0; w < v->getNumWheels(); ++w) v->applyEngineForce(1500, w);
  Measure(
      state, [&] { raw.world.stepSimulation(0.02f, 0, 0.02f); }, trucks * 6);
}
}  // namespace

// Awake runs take a fixed 10 s of simulated time, so driven trucks stay on the terrain whatever the
// machine's speed; parked runs are cheap and take more steps for a steady 99th percentile.
constexpr int kAwakeSteps = 500, kAsleepSteps = 5000;
// Arguments are asleep, then boxes; the other two terrain benchmarks take trucks, asleep, boxes.
BENCHMARK(BM_RawBullet)->Args({0, 200})->Args({0, 0})->Iterations(kAwakeSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBullet)->Args({1, 200})->Iterations(kAsleepSteps)->Unit(benchmark::kMicrosecond);
// The two products add up to seven runs, four with boxes and three without. The runs with 0 trucks
// are the baseline to subtract when judging what the trucks cost.
BENCHMARK(BM_Layer)
    ->ArgsProduct({{0, 1, 4, 8}, {0}, {200}})
    ->ArgsProduct({{0, 4, 8}, {0}, {0}})
    ->Iterations(kAwakeSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Layer)
    ->ArgsProduct({{0, 1, 4, 8}, {1}, {200}})
    ->Iterations(kAsleepSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicle)
    ->ArgsProduct({{1, 4, 8}, {0}, {200}})
    ->ArgsProduct({{4, 8}, {0}, {0}})
    ->Iterations(kAwakeSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicle)
    ->ArgsProduct({{1, 4, 8}, {1}, {200}})
    ->Iterations(kAsleepSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaticScenery)->Arg(1000)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
