// The sandbox level as shipped: it passes the scene checker, the level set-up picks its vehicle, and a
// vehicle driven by a held key on the real ground moves forward with the camera behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/FileScenes.h"
#include "game/common/GameKeys.h"
#include "game/level/Telemetry.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

const char* const kScene = "Forest";

class Sandbox : public ShippedLevels {
 protected:
  // Loads the level with the input script (if any) and runs it for `seconds`.
  void Play(const std::string& script, float seconds) {
    std::unique_ptr<InputSource> source;
    if (!script.empty()) {
      std::string error;
      source = ScriptSource::Load((SourceDir() / "tests/level/drives" / script).string(), &error);
      ASSERT_NE(source, nullptr) << error;
    }
    input = std::make_unique<InputSystem>(engine, std::move(source));
    SceneManager::LoadScene(kScene);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) input->Frame(1.0 / 60);
    ASSERT_EQ(engine.activeSceneName(), kScene);
  }
};

TEST_F(Sandbox, PassesTheSceneChecker) {
  std::vector<std::string> problems = CheckScenes(SourceDir() / "content", list);
  for (const std::string& p : problems) EXPECT_EQ(p.find(kScene), std::string::npos) << p;
}

// Free mode drives the chosen vehicle; career state k drives vehicle k, the truck past the templates.
TEST_F(Sandbox, LevelSetUpActivatesExactlyTheChosenVehicle) {
  struct Case {
    int mode, choice;
    const char* vehicle;
  } cases[] = {{1, 0, "Truck"}, {1, 1, "SixWheelTruck"}, {1, 2, "Jeep"}, {1, 3, "ATV"},
               {0, 0, "Truck"}, {0, 2, "Jeep"},          {0, 7, "Truck"}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", choice " << c.choice);
    keys::GameMode.Set(c.mode);
    (c.mode ? keys::FreeCarNo : keys::LevelState).Set(c.choice);
    Play("", 0.5f);
    std::vector<GameObject*> players = GameObject::FindGameObjectsWithTag("Player");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->name, c.vehicle);
    EXPECT_EQ(players[0]->transform()->parent(), nullptr);
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
  }
}

TEST_F(Sandbox, HeldThrottleDrivesForwardOnTheGroundWithTheCameraBehind) {
  keys::GameMode.Set(1);
  keys::FreeCarNo.Set(0);
  Play("coast.txt", 5);  // throttle held from 0.5 s
  GameObject* player = GameObject::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* car = player->GetComponent<TolvaCarControllerV2>();
  ASSERT_NE(car, nullptr);
  Transform* t = player->transform();
  Vector3 start{-40, 0, -225};  // where the scene puts its vehicles, facing +Z
  EXPECT_GT(t->position().z - start.z, 15);
  EXPECT_NEAR(t->position().x, start.x, 2);
  EXPECT_NEAR(t->position().y, 0.3f, 0.5f) << "resting on the ground, not fallen through or launched";
  EXPECT_GT(t->up().y, 0.98f);
  EXPECT_GT(car->speed, 20);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  Vector3 toCar = t->position() - camera->transform()->position();
  EXPECT_GT(toCar.z, 5) << "behind the vehicle";
  EXPECT_LT(toCar.Magnitude(), 20);
}

// The telemetry of a headless drive: a line each half second of game time with the active vehicle.
TEST_F(Sandbox, TelemetryLogsTheActiveVehicleEveryHalfSecond) {
  // One file per process: parallel runs of the suite (other checkouts, ctest -j) must not share it.
  std::string path =
      (std::filesystem::temp_directory_path() / ("sandbox_telemetry_" + std::to_string(getpid()) + ".txt"))
          .string();
  std::string error;
  auto telemetry = Telemetry::Open(path, &error);
  ASSERT_NE(telemetry, nullptr) << error;
  engine.AddSystem(telemetry.get());
  keys::GameMode.Set(1);
  keys::FreeCarNo.Set(2);
  Play("coast.txt", 3);
  engine.RemoveSystem(telemetry.get());
  telemetry.reset();

  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "time vehicle speed gear rpm mode upX upY upZ x y z");
  std::vector<float> times, speeds;
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    float time, speed;
    std::string vehicle;
    row >> time >> vehicle >> speed;
    EXPECT_EQ(vehicle, "Jeep") << line;
    times.push_back(time), speeds.push_back(speed);
  }
  ASSERT_GE(times.size(), 5u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.5f, 1e-3f);
  EXPECT_NEAR(times.back(), 3.0f, 1e-3f);
  EXPECT_NEAR(speeds.back(), GameObject::FindWithTag("Player")->GetComponent<TolvaCarControllerV2>()->speed,
              0.01f);
  std::filesystem::remove(path);
}

}  // namespace
