// The second story line staged in the military yard of the tests' content, loaded as a level from its
// scene file: the ATV drives into the swap point, the second vehicle takes over behind the blackout,
// the Antonov rolls away, and the level ends on the in-level menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioListener.h"
#include "engine/core/Store.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/FileScenes.h"
#include "engine/ui/Image.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/missions/YardFixture.h"

using namespace engine;

namespace {

class MilitaryYard : public YardLevel {
 protected:
  void Load() {
    LoadYard("MilitaryYard");
    atv = GameObject::Find("ATV")->GetComponent<TolvaCarControllerV2>();
    menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
    dark = GameObject::Find("MenuDarkPanel")->GetComponent<Image>();
    antonov = GameObject::Find("AntonovObj")->transform();
    listener = Camera::main()->GetComponent<AudioListener>();
  }
  // Runs frames until `done` holds, at most `seconds`; false if it never did.
  template <typename F>
  bool RunUntil(F done, double seconds) {
    for (int f = 0; f < seconds * 60; ++f) {
      if (done()) return true;
      engine.Frame(1.0 / 60);
    }
    return done();
  }
  static void Drive(GameObject* vehicle, float speed) {
    vehicle->GetComponent<Rigidbody>()->SetVelocity({0, 0, speed});
  }
  // The second vehicle has taken over: its set-up on, the ATV held and deaf, the fog gone.
  void ExpectSwapped() {
    EXPECT_NE(GameObject::Find("SUV"), nullptr);
    EXPECT_FALSE(atv->canControl);
    EXPECT_FALSE(atv->useAccelerometerForSteer || atv->steeringWheelControl);
    EXPECT_FALSE(listener->enabled());
    EXPECT_EQ(RenderSettings::fogDensity, 0);
    EXPECT_EQ(dark->transform()->GetSiblingIndex(), 0) << "the overlay was not lowered";
  }
  TolvaCarControllerV2* atv = nullptr;
  PauseResumeMenu* menu = nullptr;
  Image* dark = nullptr;
  Transform* antonov = nullptr;
  AudioListener* listener = nullptr;
};

TEST_F(MilitaryYard, PassesTheSceneChecker) {
  for (const std::string& p : ProblemsOf("MilitaryYard")) ADD_FAILURE() << p;
}

TEST_F(MilitaryYard, TheATVSwapsAtThePointAndTheSecondVehicleWinsByDrivingIntoTheAntonov) {
  Load();
  EXPECT_EQ(RenderSettings::fogDensity, 0.02f);
  EXPECT_EQ(GameObject::Find("SUV"), nullptr);
  // The director's marker stands in the camera's view beside the road: its arrows show the way.
  Run(0.5);
  auto arrows = engine.FindAllWithTag("GuideArrow");
  ASSERT_FALSE(arrows.empty());
  EXPECT_EQ(
      arrows[0]->transform()->GetChild(0)->gameObject()->GetComponent<MeshRenderer>()->material()->color,
      Color(0.1f, 0.9f, 0.2f));

  Drive(atv->gameObject(), 10);
  ASSERT_TRUE(RunUntil([] { return keys::atvtoSuv.Get() == 1; }, 4))
      << "the ATV never reached the swap point";
  Drive(atv->gameObject(), 0);
  Run(1.2);
  EXPECT_EQ(dark->color.a, 1) << "not blacked out";
  EXPECT_EQ(GameObject::Find("SUV"), nullptr) << "swapped before the wait";
  Run(1.0);
  ExpectSwapped();
  const float from = antonov->position().z;
  Run(1.0);
  EXPECT_GT(antonov->position().z, from + 1) << "the Antonov is not moving";
  EXPECT_LT(dark->color.a, 0.01f) << "the overlay did not clear";

  Drive(GameObject::Find("SUV"), 15);
  ASSERT_TRUE(RunUntil([this] { return menu->GameFinished; }, 10)) << "driving into the Antonov did not win";
  EXPECT_FALSE(menu->GameFailed);
  EXPECT_EQ(keys::atvtoSuv.Get(), 0);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(Shown("Finish"));
}

TEST_F(MilitaryYard, ARestartPastTheSwapPointContinuesInTheSecondVehicleAndTheCrateCanStillLoseIt) {
  keys::atvtoSuv.Set(1);
  Load();
  float brightest = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        brightest = std::max(brightest, dark->color.a);
        return GameObject::Find("SUV") != nullptr;
      },
      3));
  EXPECT_EQ(brightest, 0) << "the restart faded to black";
  ExpectSwapped();

  // The crate drifts into the Antonov before the player gets there: lost, and the checkpoint stays.
  GameObject* crate = GameObject::Find("Crate");
  Vector3 toward = (antonov->position() - crate->transform()->position()).Normalized();
  crate->GetComponent<Rigidbody>()->SetVelocity(toward * 15 + antonov->forward() * 6);
  ASSERT_TRUE(RunUntil([this] { return menu->GameFailed; }, 5)) << "the crate reached the Antonov unnoticed";
  EXPECT_FALSE(menu->GameFinished);
  EXPECT_EQ(keys::atvtoSuv.Get(), 1);
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(Shown("Fail"));
}

}  // namespace
