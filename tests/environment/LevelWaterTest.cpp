// The shipped levels: every level's camera answers the sound switch, and the sandbox's lake takes the
// chase camera under water when the vehicle drives to its bed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/FileScenes.h"
#include "game/camera/CamUnderWater.h"
#include "game/environment/RiverScript.h"
#include "game/environment/Tente.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

// Runs real levels with the input system in the loop: frames go through input->Frame rather than
// straight to the engine, so a scripted key can reach the game. The default input has no source,
// and a test that needs keys replaces it before calling Load.
class Levels : public ShippedLevels {
 protected:
  void SetUp() override {
    ShippedLevels::SetUp();
    engine::Prefs::SetInt("Quality", 3);
    input = std::make_unique<InputSystem>(engine, nullptr);
  }
  // The level runs for the given time before the test goes on, so its objects have had frames to
  // settle. The default is 60 frames, and 1.4 s gives 84.
  void Load(const std::string& scene, float seconds = 1) {
    SceneManager::LoadScene(scene);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) input->Frame(1.0 / 60);
    ASSERT_EQ(engine.activeSceneName(), scene);
  }
};

TEST_F(Levels, EveryLevelsCameraHearsExactlyWhenSoundIsOn) {
  for (const char* scene : {"Tutorial", "Forest", "River", "Military", "Mountain"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetComponent<CamUnderWater>(), nullptr);
    auto* listener = camera->GetComponent<AudioListener>();
    // Going through 0 and then 1 makes the listener switch off and back on, so a handler that did
    // nothing would fail one of the two. The setting is written before the message is sent, since
    // the message carries no value.
    for (int audio : {0, 1}) {
      Prefs::SetInt("Audio", audio);
      LogCapture log;
      camera->SendMessage("AudioSet");
      EXPECT_FALSE(log.Contains("AudioSet")) << "the message found its receiver";
      EXPECT_EQ(listener->enabled(), audio == 1);
    }
  }
}

TEST_F(Levels, TheSandboxLakeTakesTheChaseCameraUnderWater) {
  Load("Forest");
  GameObject* car = GameObject::FindWithTag("Player");
  auto* under = GameObject::FindWithTag("MainCamera")->GetComponent<CamUnderWater>();
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(under->UnderWater);
  // Onto the lake's bed at its middle: the camera follows 6 m above, still below the surface.
  car->GetComponent<Rigidbody>()->MovePosition({-82, -7.6f, -10});
  // Four seconds give the camera time to follow the vehicle down, as it doesn't jump there with
  // the body.
  for (int i = 0; i < 240; ++i) input->Frame(1.0 / 60);
  EXPECT_TRUE(under->UnderWater);
  car->GetComponent<Rigidbody>()->MovePosition({-40, 0.6f, -200});
  for (int i = 0; i < 300; ++i) input->Frame(1.0 / 60);
  EXPECT_FALSE(under->UnderWater);
}

// The truck's canvas bed cover soaks in the lake and starts drying once out of it, though it had been
// settled dry before and the soaking was still under way.
TEST_F(Levels, TheTrucksCanopyDarkensInTheSandboxLakeAndDriesSlowlyOutOfIt) {
  Load("Forest");
  GameObject* car = GameObject::FindWithTag("Player");
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->name, "Truck");
  // One canopy is required here because the test reads the first entry and takes it as the cover
  // of the whole truck.
  auto canopies = car->GetComponentsInChildren<Tente>();
  ASSERT_EQ(canopies.size(), 1u);
  Tente* canopy = canopies[0];
  MeshRenderer* look = canopy->MyMat.get();
  ASSERT_NE(look, nullptr);
  EXPECT_FALSE(canopy->Islak);
  EXPECT_GT(look->material()->color.r, 0.99f);
  car->GetComponent<Rigidbody>()->MovePosition({-82, -7.6f, -10});
  for (int i = 0; i < 240; ++i) input->Frame(1.0 / 60);
  EXPECT_TRUE(canopy->Islak);
  // The soaked shade is kept as the baseline, so the later check proves a real change towards dry
  // and not just a dark colour.
  float soaked = look->material()->color.r;
  EXPECT_LT(soaked, 0.1f);
  car->GetComponent<Rigidbody>()->MovePosition({-40, 0.6f, -200});
  for (int i = 0; i < 240; ++i) input->Frame(1.0 / 60);
  EXPECT_FALSE(canopy->Islak);
  // After four seconds out of the water the red channel must have risen by more than 0.01 yet stay
  // under 0.5. That bounds the drying from both sides: it has begun, but it is far slower than the
  // soaking.
  EXPECT_GT(look->material()->color.r, soaked + 0.01f);
  EXPECT_LT(look->material()->color.r, 0.5f) << "drying takes about thirty times as long";
}

TEST_F(Levels, TheSandboxRiverSendsLogsThatFloatDownstream) {
  Load("Forest");
  RiverScript* river = nullptr;
  // The script may sit on any object below a root, so each tree is searched, and the last match is
  // kept.
  for (GameObject* root : engine.roots())
    if (auto found = root->GetComponentsInChildren<RiverScript>(); !found.empty()) river = found[0];
  ASSERT_NE(river, nullptr);
  river->Starts = true;  // as when the vehicle first drives in
  for (int i = 0; i < 60 * 8; ++i) input->Frame(1.0 / 60);
  GameObject* log = nullptr;
  // Spawned copies are looked for among the roots by their full name, suffix included. With
  // several logs afloat, the last one listed is measured.
  for (GameObject* root : engine.roots())
    if (root->name == "FloatingLog(Clone)") log = root;
  ASSERT_NE(log, nullptr);
  Vector3 at = log->transform()->position();
  Vector3 start = river->BP->position();
  // Downstream is towards smaller z, so the log must be more than 5 m below the start in z, while
  // x and y stay close to it.
  EXPECT_LT(at.z, start.z - 5) << "carried downstream (south)";
  EXPECT_NEAR(at.x, start.x, 3) << "along the river";
  EXPECT_NEAR(at.y, start.y, 0.5f) << "afloat at the surface";
}

TEST_F(Levels, TheSandboxRockBlowsUpOnTheKeyAndItsBlastGoesAway) {
  // The process id in the name keeps test processes running at once from overwriting each other's
  // script.
  auto script = std::filesystem::temp_directory_path() / ("env_blast_" + std::to_string(getpid()) + ".txt");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script is loaded.
  std::ofstream(script) << "1.5 key e down\n1.6 key e up\n";
  std::string error;
  auto keys = ScriptSource::Load(script.string(), &error);
  ASSERT_NE(keys, nullptr) << error;
  input = std::make_unique<InputSystem>(engine, std::move(keys));
  // Loading stops at 1.4 s, just before the key goes down at 1.5 s. The fragment's resting place
  // can then be recorded, and the 12 frames that follow carry the run to 1.6 s, past the press.
  Load("Forest", 1.4f);
  GameObject* fragment = GameObject::Find("Fragment4");
  ASSERT_NE(fragment, nullptr);
  Vector3 before = fragment->transform()->position();
  for (int i = 0; i < 12; ++i) input->Frame(1.0 / 60);
  auto blasts = [&] {
    int n = 0;
    for (GameObject* root : engine.roots()) n += root->name == "Explosion(Clone)";
    return n;
  };
  EXPECT_EQ(blasts(), 1);
  for (int i = 0; i < 60; ++i) input->Frame(1.0 / 60);
  EXPECT_FALSE(fragment->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_GT(Vector3::Distance(fragment->transform()->position(), before), 0.5f);
  // The blast was counted as present earlier, so finding none after these seven seconds shows that
  // it was removed and not that it never appeared.
  for (int i = 0; i < 60 * 7; ++i) input->Frame(1.0 / 60);
  EXPECT_EQ(blasts(), 0) << "the finished blast takes itself away";
}

}  // namespace
