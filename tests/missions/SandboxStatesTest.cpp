// The sandbox's career states 4..8 as shipped, each played from its start by a drive script of
// tests/missions/drives (the scripts a person replays with `./play --headless --input`): each ends by
// play the way its mission should, within its time, with its key moment seen on the way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Layers.h"
#include "engine/input/ScriptSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/GameKeys.h"
#include "game/environment/ExplodableRocks.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/missions/Science.h"
#include "game/vehicle/CarDamage.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

// What a run met on its way, sampled every frame.
struct Seen {
  // Latched flags: the sampling loop only ever turns them on, so a bullet or missile that is gone
  // again a frame later still counts when the checks run at the end.
  bool bullet = false, missile = false, blast = false, rockBlown = false, rubbleThrown = false;
  bool cargoLoose = false, driverKilled = false, wrecked = false, trailerSwapped = false, rockLoose = false;
  // Seconds of play, with -1 for "not yet". The quake check relies on this to tell a run that
  // never entered from one that entered early.
  double quakeEntered = -1, end = -1;
};

struct Case {
  int state;
  const char* drive;
  bool wins;      // finished, or else failed
  // Turned into a frame budget at 60 frames a second, so 45 allows 2700 frames. A run that uses it
  // up has neither finished nor failed, and one of the two closing flag checks then reports it.
  double within;  // seconds of play
  std::function<void(const Seen&)> check;
};

// GoogleTest finds this by argument lookup and uses it to describe a failing case; without it the
// struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << "state " << c.state << " " << c.drive; }

const Case kCases[] = {
    {4, "cargo_run.txt", true, 45,
     [](const Seen& s) { EXPECT_FALSE(s.cargoLoose) << "a crate fell off on the careful run"; }},
    {4, "cargo_rush.txt", false, 20, [](const Seen& s) { EXPECT_TRUE(s.cargoLoose); }},
    {5, "military_run.txt", true, 40,
     [](const Seen& s) {
       EXPECT_TRUE(s.bullet) << "the turret never fired";
       EXPECT_TRUE(s.blast && s.rubbleThrown) << "the blast beside the straight did not go off";
       EXPECT_TRUE(s.rockBlown) << "aimed at, the fire key did not blow the rock up";
       EXPECT_FALSE(s.driverKilled);
     }},
    // Parked under fire, the turret ends the run: it kills the driver or wrecks the jeep first.
    {5, "military_stop.txt", false, 40,
     [](const Seen& s) { EXPECT_TRUE(s.driverKilled || s.wrecked) << "the turret did not end the run"; }},
    {6, "missile_run.txt", true, 30, [](const Seen& s) { EXPECT_TRUE(s.missile) << "no salvo on the way"; }},
    {7, "trailer_run.txt", true, 40,
     [](const Seen& s) { EXPECT_TRUE(s.trailerSwapped) << "the drop did not swap the trailers"; }},
    {8, "quake_run.txt", true, 30,
     [](const Seen& s) {
       EXPECT_TRUE(s.rockLoose) << "the quake did not break the rock loose";
       // Leaves only this lambda, but in time: with -1 still in place the difference below would
       // mean nothing. An entry at 10 s must end between 21.9 and 22.1 s.
       ASSERT_GE(s.quakeEntered, 0);
       EXPECT_NEAR(s.end - s.quakeEntered, 12.0, 0.1) << "won 12 s after entering";
     }},
};

// Two suite names over one base, because GoogleTest does not let TEST_P and TEST_F tests share a
// suite.
class SandboxStates : public ShippedLevels, public ::testing::WithParamInterface<Case> {};
using SandboxCabin = ShippedLevels;

// Brings the point into the collider's own frame, where its centre, size and radius are given, so
// a tilted limb is measured along its own axes.
Vector3 LocalTo(Collider* c, Vector3 world) { return c->transform()->InverseTransformPoint(world); }

TEST_P(SandboxStates, EndsByPlayAsItsMissionShould) {
  const Case& c = GetParam();
  std::string error;
  auto script = ScriptSource::Load((SourceDir() / "tests/missions/drives" / c.drive).string(), &error);
  ASSERT_NE(script, nullptr) << error;
  input = std::make_unique<InputSystem>(engine, std::move(script));
  // The level choice has to be stored before the scene is loaded; the vehicle expected below
  // depends on the state.
  keys::LoadLevel.Set(3);
  keys::LevelState.Set(c.state);
  keys::GameMode.Set(0);
  SceneManager::LoadScene("Forest");
  // These two frames already run the script but count neither toward the time limit nor in the
  // sampled times.
  input->Frame(1.0 / 60);
  input->Frame(1.0 / 60);
  ASSERT_EQ(engine.activeSceneName(), "Forest");
  auto* menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
  ASSERT_NE(menu, nullptr);
  GameObject* player = GameObject::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name, c.state == 5 ? "Jeep" : c.state == 4 ? "CargoTruck" : "Truck");

  // What the run watches, found while their states are on.
  auto* rock = GameObject::Find("BlastRock")->GetComponent<ExplodableRocks>();
  // Held as Ref because it reads as null once the object is destroyed, which is how the loop
  // notices that the towed trailer is gone.
  Ref<GameObject> cargo = GameObject::Find("CargoCrates");
  Ref<GameObject> towed = GameObject::Find("Trailer");
  GameObject* blast = GameObject::Find("BlastZone");
  Ref<GameObject> fireball = blast ? blast->transform()->GetChild(0)->gameObject() : nullptr;
  GameObject* rubble = GameObject::Find("Rubble0");
  GameObject* quakeZone = GameObject::Find("EarthQuake");
  auto* quake = quakeZone ? quakeZone->GetComponent<LevelScienceEarthQuake>() : nullptr;
  GameObject* shakeRock = GameObject::Find("ShakeRock");
  GameObject* soldier = GameObject::Find("Soldier");
  // The driver's joint count at the start is the baseline; any later drop below it is read as the
  // driver being killed.
  const size_t hinges = soldier ? soldier->GetComponentsInChildren<HingeJoint>().size() : 0;
  EXPECT_EQ(soldier != nullptr, c.state == 5) << "only the military run seats the soldier";
  EXPECT_EQ(GameObject::Find("FireButtons") != nullptr, c.state == 5 || c.state == 6)
      << "the fire button is there exactly where the vehicle carries a weapon";

  GameObject* damageBar = GameObject::Find("CarDamage");
  auto* damage = damageBar ? damageBar->GetComponent<CarDamage>() : nullptr;
  Seen seen;
  for (int i = 0; i < static_cast<int>(c.within * 60) && !menu->GameFinished && !menu->GameFailed; ++i) {
    input->Frame(1.0 / 60);
    double t = (i + 1) / 60.0;
    seen.bullet = seen.bullet || GameObject::Find("TurretBullet(Clone)");
    seen.missile = seen.missile || GameObject::Find("Missile(Clone)");
    seen.blast = seen.blast || (fireball && fireball->activeSelf());
    // Rubble and shake rock both start held by a kinematic body, so losing that flag is the sign
    // that they were released.
    seen.rubbleThrown = seen.rubbleThrown || (rubble && !rubble->GetComponent<Rigidbody>()->isKinematic);
    seen.rockBlown = seen.rockBlown || rock->Entered;
    // A crate group without a parent has come off the truck. Where the scene has no crates the
    // reference is null and the flag stays false.
    seen.cargoLoose = seen.cargoLoose || (cargo && !cargo->transform()->parent());
    seen.driverKilled =
        seen.driverKilled || (soldier && soldier->GetComponentsInChildren<HingeJoint>().size() < hinges);
    // Both halves of the swap must hold in the same frame. The state test matters because a scene
    // without a towed trailer would satisfy the first half from the start.
    seen.trailerSwapped =
        seen.trailerSwapped || (c.state == 7 && !towed && GameObject::Find("DroppedTrailer"));
    seen.wrecked = seen.wrecked || (damage && damage->CarDamages <= 1);
    seen.rockLoose = seen.rockLoose || (shakeRock && !shakeRock->GetComponent<Rigidbody>()->isKinematic);
    // Only the first frame inside is recorded, since the value is no longer negative afterwards.
    if (quake && quake->entered() && seen.quakeEntered < 0) seen.quakeEntered = t;
    seen.end = t;
  }
  EXPECT_EQ(menu->GameFinished, c.wins) << "ended at " << seen.end << " s";
  EXPECT_EQ(menu->GameFailed, !c.wins) << "ended at " << seen.end << " s";
  c.check(seen);
}

INSTANTIATE_TEST_SUITE_P(CareerStates, SandboxStates, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so the
                           // extension is cut: state 4 with "cargo_run.txt" becomes
                           // "State4_cargo_run".
                           std::string name = info.param.drive;
                           return "State" + std::to_string(info.param.state) + "_" +
                                  name.substr(0, name.find('.'));
                         });

// The cabin view of the military run's jeep looks past its seated driver: its eye point lies in none of
// his parts (with a margin for the camera's near plane).
TEST_F(SandboxCabin, TheCabinEyeLiesOutsideTheSeatedDriver) {
  keys::LoadLevel.Set(3);
  keys::LevelState.Set(5);
  keys::GameMode.Set(0);
  input = std::make_unique<InputSystem>(engine, nullptr);
  SceneManager::LoadScene("Forest");
  for (int i = 0; i < 30; ++i) input->Frame(1.0 / 60);
  GameObject* eye = GameObject::Find("CamInnerPos");
  GameObject* soldier = GameObject::Find("Soldier");
  ASSERT_TRUE(eye && soldier);
  const Vector3 at = eye->transform()->position();
  const float margin = 0.08f;
  int parts = 0;
  for (BoxCollider* box : soldier->GetComponentsInChildren<BoxCollider>()) {
    if (box->gameObject()->layer != LayerMask::kDriver) continue;  // the seat
    ++parts;
    Vector3 d = LocalTo(box, at) - box->center;
    // Inside means within half the size plus the margin on all three axes; a box 0.4 wide reaches
    // 0.28 from its centre, and being clear on one axis is enough.
    bool inside = std::abs(d.x) < box->size.x / 2 + margin && std::abs(d.y) < box->size.y / 2 + margin &&
                  std::abs(d.z) < box->size.z / 2 + margin;
    EXPECT_FALSE(inside) << "the eye is inside " << box->gameObject()->name;
  }
  for (SphereCollider* ball : soldier->GetComponentsInChildren<SphereCollider>()) {
    ++parts;
    float d = (LocalTo(ball, at) - ball->center).Magnitude();
    EXPECT_GT(d, ball->radius + margin) << "the eye is inside " << ball->gameObject()->name;
  }
  // Guards against an empty pass: if the search found no colliders, or the layer changed, the
  // loops above would check nothing and still succeed.
  EXPECT_EQ(parts, 11);
}

}  // namespace
