#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/LevelEnd.h"
#include "game/common/VehicleControl.h"

// A vehicle stand-in: the controller switch the shared operations use, without an engine to drive.
class TestCar : public VehicleControl {};

// Counts the messages a scene object receives.
class MessageLog : public engine::Component {
 public:
  int startSearch = 0, killMe = 0, bulletTime = 0, fire = 0, explode = 0, fireNow = 0;
  void StartSearch() { ++startSearch; }
  void KillMe() { ++killMe; }
  void BulletTime() { ++bulletTime; }
  void Fire() { ++fire; }
  void Explode() { ++explode; }
  void FireNow() { ++fireNow; }
  static void Describe(engine::TypeBuilder<MessageLog>& t) {
    t.Message("StartSearch", &MessageLog::StartSearch)
        .Message("KillMe", &MessageLog::KillMe)
        .Message("BulletTime", &MessageLog::BulletTime)
        .Message("Fire", &MessageLog::Fire)
        .Message("Explode", &MessageLog::Explode)
        .Message("FireNow", &MessageLog::FireNow);
  }
};

inline std::string TestContent() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return (std::filesystem::path(source ? source : ".") / "tests/missions/content").string();
}

// A flat world with the in-level menu's flags on "GameCanvas" and a box of a vehicle tagged "Player"
// far from every zone. Frames are 1/60 s, physics steps 0.02 s. Zones are boxes that the vehicle is
// put into and taken out of.
class MissionWorld : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::PhysicsWorld physics;
  LevelEndFlags* flags = nullptr;
  engine::GameObject* car = nullptr;
  TestCar* control = nullptr;
  engine::Rigidbody* body = nullptr;

  MissionWorld() {
    static bool registered = [] {
      engine::RegisterComponent<TestCar>();
      engine::RegisterComponent<MessageLog>();
      return true;
    }();
    (void)registered;
    engine::Prefs::Install(nullptr);
    engine::Time::SetFixedDeltaTime(0.02f);
    engine.SetActiveScene("Mission", 3);
    engine::GameObject* canvas = engine::GameObject::Create("GameCanvas");
    canvas->tag = "GameController";
    flags = canvas->AddComponent<LevelEndFlags>();
    car = engine::GameObject::Create("Truck");
    car->tag = "Player";
    car->transform()->SetPosition(kAway);
    body = car->AddComponent<engine::Rigidbody>();
    body->mass = 1000;
    body->useGravity = false;
    car->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
    control = car->AddComponent<TestCar>();
    engine.Frame(1.0 / 60);  // the body joins the world where it stands; later moves go through Put
  }
  ~MissionWorld() override { engine.DestroySceneObjects(); }

  template <typename T>
  T* Zone(const std::string& name, engine::Vector3 at = kZone) {
    engine::GameObject* zone = engine::GameObject::Create(name);
    zone->transform()->SetPosition(at);
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->size = {6, 6, 6};
    box->isTrigger = true;
    return zone->AddComponent<T>();
  }
  void Put(engine::GameObject* o, engine::Vector3 at) {
    o->transform()->SetPosition(at);
    if (auto* b = o->GetComponent<engine::Rigidbody>()) b->MovePosition(at);
  }
  void Enter() { Put(car, kZone), Run(0.1); }
  void Leave() { Put(car, kAway), Run(0.1); }
  // Runs frames for `seconds` of game time.
  void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  void ClearFlags() { flags->GameFinished = flags->GameFailed = flags->pause = false; }

  static constexpr engine::Vector3 kZone{5, 0, 5};
  static constexpr engine::Vector3 kAway{5, 0, 105};
};
