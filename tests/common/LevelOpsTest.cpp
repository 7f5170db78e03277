/*
 * Checks the level_ops helpers that scripts use to black out the screen and to freeze, stop or
 * move the player's vehicle. The fixture builds a small canvas and a tagged vehicle and runs one
 * frame; the tests then call a helper with a caller name and read the effect from the image, the
 * body or the vehicle control. A helper that lacks its scene object must change nothing and report
 * failure.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/common/LevelOps.h"

using namespace engine;

namespace {

class LevelOps : public ::testing::Test {
 protected:
  LevelOps() {
    Time::SetFixedDeltaTime(0.02f);
    canvas = GameObject::Create("GameCanvas");
    // The dark panel starts as the middle of three siblings, at index 1, so both raising it to 2
    // and lowering it to 0 are visible moves.
    for (const char* name : {"Pedals", "MenuDarkPanel", "Dashboard"}) {
      GameObject* o = GameObject::Create(name);
      o->transform()->SetParent(canvas->transform());
    }
    dark = GameObject::Find("MenuDarkPanel")->AddComponent<Image>();
    dark->color = Color(0, 0, 0, 0);
    car = GameObject::Create("Truck");
    car->tag = "Player";
    car->transform()->SetPosition({3, 0.5f, 3});
    body = car->AddComponent<Rigidbody>();
    car->AddComponent<BoxCollider>();
    control = car->AddComponent<VehicleControl>();
    engine.Frame(1.0 / 60);
  }
  int Place() { return dark->transform()->GetSiblingIndex(); }

  // Members are constructed in this order before the constructor body creates objects, and
  // destroyed in reverse, so the engine outlives the physics world.
  Engine engine;
  PhysicsWorld physics;
  GameObject *canvas, *car;
  Image* dark;
  Rigidbody* body;
  VehicleControl* control;
};

TEST_F(LevelOps, BlackoutRisesLowersAndFadesAtItsRates) {
  EXPECT_TRUE(level_ops::RaiseBlackout("Test"));
  EXPECT_EQ(Place(), 2);
  EXPECT_TRUE(level_ops::LowerBlackout("Test"));
  EXPECT_EQ(Place(), 0);
  // Toward black at 1 per second, toward clear at 3, never past the target; always black.
  dark->color = Color(0.3f, 0.3f, 0.3f, 0.0f);
  // The loop does not count the call that reaches the target, hence the + 1 below: 60 steps of
  // 1/60 make a full fade.
  int frames = 0;
  while (level_ops::FadeBlackout(dark, 1, 1.0f / 60) < 1) ++frames;
  EXPECT_NEAR(frames + 1, 60, 1) << "a full blackout takes 1 s";
  EXPECT_EQ(dark->color.r + dark->color.g + dark->color.b, 0);
  frames = 0;
  while (level_ops::FadeBlackout(dark, 0, 1.0f / 60) > 0) ++frames;
  // Clearing runs at 3 per second, so it takes a third of a second, or 20 frames.
  EXPECT_NEAR(frames + 1, 20, 1);
  // From clear, 0.25 s at the given rate of 2 per second yields an alpha of 0.5.
  EXPECT_FLOAT_EQ(level_ops::FadeBlackout(dark, 1, 0.25f, 2.0f), 0.5f) << "a rate of its own";
  EXPECT_TRUE(level_ops::SetBlackout("Test", 1));
  EXPECT_EQ(dark->color.a, 1);
}

TEST_F(LevelOps, FreezeStopAndTeleportActOnThePlayersVehicle) {
  body->SetVelocity({0, 0, 9});
  EXPECT_TRUE(level_ops::FreezeAndStop("Test"));
  EXPECT_FALSE(control->canControl);
  EXPECT_EQ(body->velocity(), Vector3::zero());
  // Control is handed back first, so that the check after Teleport shows it does not leave the
  // vehicle frozen.
  control->canControl = true;
  GameObject* marker = GameObject::Create("FinalPos");
  marker->transform()->SetPosition({40, 2, -7});
  marker->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(level_ops::Teleport("Test", marker->transform()));
  EXPECT_TRUE(control->canControl);
  EXPECT_FALSE(body->isKinematic);
  // The pose is read from the body after a frame, since moving only the transform could leave the
  // body behind.
  engine.Frame(1.0 / 60);
  EXPECT_LT(Vector3::Distance(body->position(), {40, 2, -7}), 0.05f) << "the body stayed where it was";
  EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::Euler(0, 90, 0)), 0.5f);
}

TEST_F(LevelOps, WithoutTheSceneObjectsNothingIsAppliedAndTheCallerIsNamed) {
  car->tag = "Untagged";
  GameObject::Find("MenuDarkPanel")->name = "Elsewhere";
  LogCapture log;
  EXPECT_FALSE(level_ops::Freeze("Finalizer"));
  // The vehicle is missing too, yet the log must name the missing marker.
  EXPECT_FALSE(level_ops::Teleport("TarikHemmt", nullptr));
  EXPECT_FALSE(level_ops::RaiseBlackout("DirectorScript"));
  // -1 lies outside the alpha range of 0 to 1, so a caller can tell a missing image from a
  // finished fade.
  EXPECT_EQ(level_ops::FadeBlackout(nullptr, 1, 0.1f), -1);
  EXPECT_TRUE(control->canControl);
  EXPECT_TRUE(log.Contains("Finalizer: no vehicle controller on the object tagged \"Player\""));
  EXPECT_TRUE(log.Contains("TarikHemmt: no marker"));
  EXPECT_TRUE(log.Contains("DirectorScript: no image on \"MenuDarkPanel\""));
  EXPECT_EQ(Place(), 1);
}

}  // namespace
