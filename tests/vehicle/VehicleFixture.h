#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneBuilder.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/TolvaCarControllerV2.h"

// Feeds the "Vertical" and "Horizontal" axes and the held keys to the game each frame.
struct ScriptedAxes : engine::EngineSystem {
  float vertical = 0, horizontal = 0;
  std::vector<engine::KeyCode> keys;
  void BeginFrame() override {
    engine::InputRecord r;
    r.axes = {{"Horizontal", horizontal}, {"Vertical", vertical}};
    r.keys = keys;
    engine::Input::Apply(r, 1.0f / 60.0f);
  }
};

// A flat, empty world with the objects a level gives a vehicle: the on-screen controls, the camera
// pivots and the in-level menu. Frames are 1/60 s, physics steps 0.02 s.
class VehicleWorld : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::PhysicsWorld physics;
  ScriptedAxes axes;
  PauseResumeMenu* menu = nullptr;

  VehicleWorld() {
    engine::Prefs::Install(nullptr);
    engine::Input::Reset();
    engine::Time::SetFixedDeltaTime(0.02f);
    engine.AddSystem(&axes);
    auto* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {2000, 1, 2000};
    for (const char* name : {"GasP", "BrakeP", "LeftP", "RightP", "handBP", "BoostP"})
      engine::GameObject::Create(name)->AddComponent<TolvaUIController>();
    engine::GameObject::Create("FillCamObj");
    engine::GameObject::Create("CamObject")->tag = "CamObject";
    engine::GameObject::Create("CamInObject")->tag = "CamInObject";
    menu = engine::GameObject::Create("GameCanvas")->AddComponent<PauseResumeMenu>();
  }
  ~VehicleWorld() override {
    engine.RemoveSystem(&axes);
    engine::Input::Reset();
  }

  static std::string ContentDir() {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    return (std::filesystem::path(source ? source : ".") / "content").string();
  }
  TolvaCarControllerV2* Spawn(const std::string& templateName, engine::Vector3 at = {0, 0.4f, 0},
                              float yaw = 0) {
    engine::GameObject* o = engine::Instantiate(engine::TemplateRef{templateName, ContentDir()}, at,
                                                engine::Quaternion::Euler(0, yaw, 0));
    return o ? o->GetComponent<TolvaCarControllerV2>() : nullptr;
  }
  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};
