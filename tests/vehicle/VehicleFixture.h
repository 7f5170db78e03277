#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Terrain.h"
#include "engine/scene/SceneBuilder.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/TolvaCarControllerV2.h"

// Feeds the "Vertical" and "Horizontal" axes, the held keys and the touches to the game each frame.
// A touch that began or ended is reported so once, then moves on to held or away.
struct ScriptedAxes : engine::EngineSystem {
  float vertical = 0, horizontal = 0;
  std::vector<engine::KeyCode> keys;
  std::vector<engine::Touch> touches;
  engine::GamepadState gamepad;
  bool hasSensor = false;
  engine::Vector3 acceleration;
  void BeginFrame() override {
    engine::InputRecord r;
    r.axes = {{"Horizontal", horizontal}, {"Vertical", vertical}};
    r.keys = keys;
    r.touches = touches;
    r.gamepad = gamepad;
    r.hasSensor = hasSensor;
    r.acceleration = acceleration;
    engine::Input::Apply(r, 1.0f / 60.0f);
    std::erase_if(touches, [](const engine::Touch& t) {
      return t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    });
    for (auto& t : touches) t.phase = engine::TouchPhase::Stationary;
  }
  void Down(int finger, engine::Vector2 at) {
    touches.push_back({finger, at, {}, engine::TouchPhase::Began});
  }
  void Move(int finger, engine::Vector2 to) {
    for (auto& t : touches)
      if (t.fingerId == finger) t.position = to, t.phase = engine::TouchPhase::Moved;
  }
  void Up(int finger) {
    for (auto& t : touches)
      if (t.fingerId == finger) t.phase = engine::TouchPhase::Ended;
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
  engine::Image* fill = nullptr;
  CamObject* camObject = nullptr;
  InnerCamP* innerCam = nullptr;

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
    fill = engine::GameObject::Create("FillCamObj")->AddComponent<engine::Image>();
    auto* pivot = engine::GameObject::Create("CamObject");
    pivot->tag = "CamObject";
    camObject = pivot->AddComponent<CamObject>();
    auto* inner = engine::GameObject::Create("CamInObject");
    inner->tag = "CamInObject";
    innerCam = inner->AddComponent<InnerCamP>();
    // Button steering, as the keys steer through the arrows; tests of the other methods switch.
    keys::SteerMethod.Set(2);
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

  // In place of the ground: a flat 1 km terrain from `corner`, painted with mud (layer 0) and dirt
  // (layer 1) in strips along x, one {mud, dirt} weight pair per strip.
  engine::Terrain* MudAndDirt(engine::Vector3 corner, const std::vector<std::vector<float>>& strips) {
    Destroy(engine::GameObject::Find("Ground"));
    engine::GameObject* o = engine::GameObject::Create("Terrain");
    o->transform()->SetPosition(corner);
    auto d = std::make_shared<engine::TerrainData>();
    d->width = d->depth = 65, d->sizeX = d->sizeZ = 1000;
    d->heights.assign(65 * 65, 0.0f);
    auto* terrain = o->AddComponent<engine::Terrain>();
    terrain->terrainData = d;
    terrain->layerTextures = {engine::AssetRef{"textures/terrain/mud.png"},
                              engine::AssetRef{"textures/terrain/dirt.png"}};
    terrain->SetAlphamapResolution(static_cast<int>(strips.size()), 1);
    for (size_t x = 0; x < strips.size(); ++x) terrain->SetAlphamap(static_cast<int>(x), 0, strips[x]);
    o->AddComponent<engine::TerrainCollider>()->terrainData = d;
    return terrain;
  }
};
