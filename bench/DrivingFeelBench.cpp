// The driving-feel table: each vehicle template driven headless through the axes, as a player drives
// it, on a flat terrain with a 20° slope at its far end, a 0.3 m step, a box edge and a 15° ramp.
// Prints one row per figure and one column per vehicle; not a timed benchmark.
//
//   build/release/bench/bench_DrivingFeelBench [Truck SixWheelTruck Jeep ATV]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/Image.h"
#include "game/GameRegistration.h"
#include "game/camera/CamObject.h"
#include "game/camera/InnerCamP.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "game/vehicle/TolvaUIController.h"

using namespace engine;

namespace {

constexpr float kG = 9.81f;
constexpr float kSlopeZ = 700;  // the foot of the 20° slope

// The axes and held keys the controls read, fed every frame.
struct Axes : EngineSystem {
  float vertical = 0, horizontal = 0;
  bool handbrake = false;
  void BeginFrame() override {
    InputRecord r;
    r.axes = {{"Horizontal", horizontal}, {"Vertical", vertical}};
    if (handbrake) r.keys = {KeyCode::Space};
    Input::Apply(r, 1.0f / 60.0f);
  }
};

// One vehicle in a world of its own, with what a level gives it. Tracks the lowest wheel base below
// the ground seen while it runs.
struct Run {
  Engine engine;
  PhysicsWorld physics;
  Axes axes;
  TolvaCarControllerV2* car = nullptr;
  std::vector<WheelCollider*> wheels;
  float deepest = 0;  // m, the most any wheel's sphere reached into what is under it
  bool tipped = false;

  explicit Run(const std::string& vehicle, Vector3 at = {0, 0.4f, 0}, float pitch = 0) {
    Prefs::Install(nullptr);
    Input::Reset();
    Time::SetFixedDeltaTime(0.02f);
    engine.AddSystem(&axes);
    Terrain();
    Obstacles();
    for (const char* name : {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP"})
      GameObject::Create(name)->AddComponent<TolvaUIController>();
    GameObject::Create("FillCamObj")->AddComponent<Image>();
    auto* pivot = GameObject::Create("CamObject");
    pivot->tag = "CamObject";
    pivot->AddComponent<CamObject>();
    auto* inner = GameObject::Create("CamInObject");
    inner->tag = "CamInObject";
    inner->AddComponent<InnerCamP>();
    keys::SteerMethod.Set(2);
    GameObject::Create("GameCanvas")->AddComponent<PauseResumeMenu>();
    GameObject* o = Instantiate(TemplateRef{vehicle, GAME_CONTENT_DIR}, at, Quaternion::Euler(pitch, 0, 0));
    car = o ? o->GetComponent<TolvaCarControllerV2>() : nullptr;
    if (car)
      for (WheelCollider* w : o->GetComponentsInChildren<WheelCollider>()) wheels.push_back(w);
  }
  ~Run() {
    engine.RemoveSystem(&axes);
    Input::Reset();
  }

  // 1 km of flat terrain from z = -200, rising at 20° from kSlopeZ to a plateau 30 m up.
  static void Terrain() {
    auto d = std::make_shared<TerrainData>();
    d->width = d->depth = 257;
    d->sizeX = d->sizeZ = 1024;
    d->heights.resize(257 * 257);
    for (int z = 0; z < 257; ++z)
      for (int x = 0; x < 257; ++x) {
        float wz = -200 + z * 4.0f;
        d->heights[z * 257 + x] = std::clamp((wz - kSlopeZ) * std::tan(20 * Mathf::Deg2Rad), 0.0f, 30.0f);
      }
    auto* g = GameObject::Create("Terrain");
    g->transform()->SetPosition({-512, 0, -200});
    g->AddComponent<TerrainCollider>()->terrainData = d;
  }
  // West of the run (x < -40): a 0.3 m step; a 0.4 m platform whose edge runs along z at x = -80; a
  // 15° ramp rising along +z, held 30 m up so that only its face is under the wheels.
  static void Obstacles() {
    auto box = [](Vector3 centre, Vector3 size, float pitch = 0) {
      auto* g = GameObject::Create("Box");
      g->transform()->SetRotation(Quaternion::Euler(pitch, 0, 0));
      g->transform()->SetPosition(centre);
      g->AddComponent<BoxCollider>()->size = size;
    };
    box({-50, 0.15f, 60}, {20, 0.3f, 20});
    box({-90, 0.2f, 50}, {20, 0.4f, 200});
    Quaternion tilt = Quaternion::Euler(-15, 0, 0);
    box(tilt * Vector3(0, -0.5f, 0) + Vector3(-150, 30, 0), {30, 1, 200}, -15);
  }

  Rigidbody* body() const { return car->body(); }
  Vector3 position() const { return car->transform()->position(); }
  float forwardSpeed() const { return car->transform()->InverseTransformDirection(body()->velocity()).z * 3; }

  void Track() {
    // A vehicle on its side or back has no wheel under it to measure.
    if (car->transform()->up().y < 0.5f) {
      tipped = true;
      return;
    }
    for (WheelCollider* w : wheels) {
      Vector3 c;
      w->GetWorldPose(&c, nullptr);
      RaycastHit hit;
      int mask = ~((1 << LayerMask::kVehicle) | (1 << LayerMask::kWheel));
      if (!Physics::Raycast(c + Vector3::up() * 3, Vector3::down(), &hit, 10, mask)) continue;
      // Along the ground's normal: the sphere's reach into the plane under its centre.
      float depth = w->radius - Vector3::Dot(c - hit.point, hit.normal);
      deepest = std::max(deepest, depth);
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.RunFrames(1);
      Track();
    }
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  // Throttle (never the brake) held near a speed for `s` seconds.
  void Hold(float target, float s, float steer) {
    axes.horizontal = steer;
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      axes.vertical = std::clamp((target - car->speed) * 0.3f, 0.0f, 1.0f);
      Frames(1);
    }
  }
  // Full throttle until `speed`, at most `limit` seconds; the time taken, or a negative one.
  float Reach(float speed, float limit) {
    axes.vertical = 1;
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (car->speed >= speed) return i / 60.0f;
      Frames(1);
    }
    return -1;
  }
};

struct Figures {
  float deepest = 0;
  const char* deepestIn = "";
  std::string tipped;  // the runs in which the vehicle went over
  float to40 = -1;
  float drift = 0;
  float stopG = 0, stopFrom = 0;
  float creepFlat = 0, creepSlope = 0;
  float turnG = 0, turnRoll = 0, turnSpeed = 0;
  float yawRatio = 0, yawRate = 0;
};

// The wheelbase from the front axle to the middle of the rear ones, for the turning circle.
float Wheelbase(const TolvaCarControllerV2& car) {
  float front = car.FrontLeftWheelCollider->transform()->localPosition().z;
  float rear = car.RearLeftWheelCollider->transform()->localPosition().z;
  int n = 1;
  for (auto& e : car.ExtraRearWheelsCollider)
    if (e && e->transform()->localPosition().x < 0) rear += e->transform()->localPosition().z, ++n;
  return front - rear / n;
}

Figures Measure(const std::string& name) {
  Figures f;
  auto deepest = [&f](const Run& r, const char* run) {
    if (r.deepest > f.deepest) f.deepest = r.deepest, f.deepestIn = run;
    if (r.tipped) f.tipped += f.tipped.empty() ? run : std::string(", ") + run;
  };
  {
    // From rest: 0 to 40, then on to top speed with no steering; the drift over the first 300 m;
    // a full stop on the brakes alone; parked with the input at rest.
    Run r(name);
    r.Seconds(1);
    Vector3 start = r.position();
    f.to40 = r.Reach(40, 40);
    float top = r.car->maxRec - 0.5f;
    for (int i = 0; i < 60 * 60 && r.car->speed < top; ++i) {
      r.Frames(1);
      if (r.position().z - start.z < 300) f.drift = std::fabs(r.position().x - start.x);
    }
    r.Seconds(1);
    Vector3 brakeAt = r.position();
    float v = r.body()->velocity().Magnitude();
    f.stopFrom = r.car->speed;
    r.axes.vertical = -1;
    for (int i = 0; i < 60 * 30 && r.body()->velocity().Magnitude() > 0.05f; ++i) r.Frames(1);
    float d = Vector3::Distance(r.position(), brakeAt);
    f.stopG = d > 0 ? v * v / (2 * d) / kG : 0;
    r.axes.vertical = 0;
    r.Seconds(2);
    Vector3 parked = r.position();
    r.Seconds(10);
    f.creepFlat = Vector3::Distance(r.position(), parked);
    deepest(r, "stop");
  }
  {
    // Into the slope's foot at top speed.
    Run r(name, {0, 0.4f, kSlopeZ - 400});
    r.Seconds(1);
    r.axes.vertical = 1;
    for (int i = 0; i < 60 * 120 && r.position().z < kSlopeZ + 20; ++i) r.Frames(1);
    deepest(r, "slope");
  }
  {
    // Dropped with its wheel bases 1 m above the ground.
    Run r(name, {0, 1.4f, 0});
    r.Seconds(4);
    deepest(r, "drop");
  }
  {
    // Up and over the 0.3 m step at the speed 12 m of full throttle gives.
    Run r(name, {-50, 0.4f, 38});
    r.Seconds(1);
    r.axes.vertical = 1;
    for (int i = 0; i < 60 * 30 && r.position().z < 80; ++i) r.Frames(1);
    deepest(r, "step");
  }
  {
    // Crawling along the platform's edge with the right wheels' centres 5 cm inside it.
    Run probe(name);
    float half = std::fabs(probe.car->FrontLeftWheelCollider->transform()->localPosition().x);
    Run r(name, {-80 - half - 0.05f, 0.8f, 0});
    r.Seconds(1);
    r.Hold(5, 10, 0);
    deepest(r, "edge");
  }
  {
    // Full lock at 40 on the flat, the throttle holding what speed it can: from 1 s after turning in
    // (the turn settled), for 1.5 s while the speed stays above 30 (a quarter second at least). A turn
    // at full lock scrubs speed faster than the engines make it, so this is the turn entered at 40 rather
    // than a circle held there; the row gives the mean speed.
    Run r(name);
    r.Seconds(1);
    r.Reach(40, 40);
    r.Hold(40, 1.0f, 1);
    float g = 0, roll = 0, speed = 0;
    int n = 0;
    Vector3 before = r.body()->velocity();
    for (int i = 0; i < 90 && (n < 15 || r.car->speed > 30); ++i) {
      r.Hold(40, 1.0f / 60, 1);
      // The acceleration across the path, from the velocity's change over the frame.
      Vector3 v = r.body()->velocity();
      Vector3 a = (v - before) * 60.0f;
      before = v;
      Vector3 across = Vector3::Cross(Vector3::up(), v.Normalized());
      g += std::fabs(Vector3::Dot(a, across)) / kG;
      roll += std::fabs(std::asin(std::clamp(r.car->transform()->right().y, -1.0f, 1.0f))) * Mathf::Rad2Deg;
      speed += r.car->speed;
      ++n;
    }
    f.turnG = g / n, f.turnRoll = roll / n, f.turnSpeed = speed / n;
    deepest(r, "turn");
  }
  {
    // Full lock at 5: the yaw rate against the turning circle the steered wheels draw.
    Run r(name);
    r.Seconds(1);
    r.Hold(5, 4, 0);
    r.Hold(5, 4, 1);
    float rate = 0, geometric = 0;
    float L = Wheelbase(*r.car);
    for (int i = 0; i < 120; ++i) {
      r.Hold(5, 1.0f / 60, 1);
      float v = r.forwardSpeed() / 3;
      float steer = r.car->FrontLeftWheelCollider->steerAngle * Mathf::Deg2Rad;
      rate += std::fabs(r.body()->angularVelocity().y);
      geometric += std::fabs(v * std::tan(steer) / L);
    }
    f.yawRate = rate / 120;
    f.yawRatio = geometric > 0 ? rate / geometric : 0;
    deepest(r, "lock");
  }
  {
    // Parked on the 15° ramp facing uphill, on the handbrake.
    Quaternion tilt = Quaternion::Euler(-15, 0, 0);
    Run r(name, tilt * Vector3(0, 0.4f, 0) + Vector3(-150, 30, 0), -15);
    r.axes.handbrake = true;
    r.Seconds(3);
    Vector3 parked = r.position();
    r.Seconds(10);
    f.creepSlope = Vector3::Distance(r.position(), parked);
    deepest(r, "parked");
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterEveryType();
  ContentRootPath() = GAME_CONTENT_DIR;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) names.push_back(argv[i]);
  if (names.empty()) names = {"Truck", "SixWheelTruck", "Jeep", "ATV"};
  std::vector<Figures> all;
  for (const std::string& n : names) all.push_back(Measure(n));
  auto row = [&](const char* label, auto cell) {
    std::printf("| %-52s |", label);
    for (const Figures& f : all) std::printf(" %-16s |", cell(f).c_str());
    std::printf("\n");
  };
  auto fmt = [](const char* format, auto... v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v...);
    return std::string(buf);
  };
  std::printf("| %-52s |", "figure");
  for (const std::string& n : names) std::printf(" %-16s |", n.c_str());
  std::printf("\n|%s|", std::string(54, '-').c_str());
  for (size_t i = 0; i < names.size(); ++i) std::printf("%s|", std::string(18, '-').c_str());
  std::printf("\n");
  row("lowest wheel base below the ground, any run",
      [&](const Figures& f) { return fmt("%.3f m (%s)", f.deepest, f.deepestIn); });
  row("lateral acceleration, turning in at full lock at 40",
      [&](const Figures& f) { return fmt("%.2f g (at %.0f)", f.turnG, f.turnSpeed); });
  row("body roll in that turn", [&](const Figures& f) { return fmt("%.1f deg", f.turnRoll); });
  row("stop from top speed, brakes only",
      [&](const Figures& f) { return fmt("%.2f g (from %.0f)", f.stopG, f.stopFrom); });
  row("yaw rate at full lock, 5; over the turning circle's",
      [&](const Figures& f) { return fmt("%.2f rad/s; %.2f", f.yawRate, f.yawRatio); });
  row("sideways drift, no input, 300 m", [&](const Figures& f) { return fmt("%.3f m", f.drift); });
  row("parked creep over 10 s, flat / 15 deg",
      [&](const Figures& f) { return fmt("%.1f / %.1f mm", f.creepFlat * 1000, f.creepSlope * 1000); });
  row("tipped over in", [&](const Figures& f) { return f.tipped.empty() ? std::string("none") : f.tipped; });
  row("0 to 40, Normal mode",
      [&](const Figures& f) { return f.to40 < 0 ? std::string("not reached") : fmt("%.1f s", f.to40); });
  return 0;
}
