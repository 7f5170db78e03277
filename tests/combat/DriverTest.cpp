// The shipped Soldier in the sandbox's jeep (free mode), as a level seats it: parked, the seated body
// neither moves nor shakes the jeep; shot at by turrets, a bullet on the soldier frees his joints and
// fails the level 3 s later, while bullets on the jeep only damage it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneBuilder.h"
#include "game/combat/Turret.h"
#include "game/common/GameKeys.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/vehicle/CarDamage.h"
#include "tests/ShippedLevels.h"

using namespace engine;

namespace {

// The jeep's driver seat: on its cushion, left of the middle.
constexpr Vector3 kSeat{-0.4f, 1.35f, -0.05f};
constexpr int kParts = 11;

class SeatedDriver : public ShippedLevels {
 protected:
  GameObject* jeep = nullptr;
  Rigidbody* body = nullptr;
  GameObject* soldier = nullptr;

  static TemplateRef Content(const char* name) { return {name, (SourceDir() / "content").string()}; }

  // The sandbox in free mode with the jeep, settled on its wheels; the soldier seated when asked.
  void Load(bool seated) {
    keys::GameMode.Set(1);
    keys::FreeCarNo.Set(2);
    input = std::make_unique<InputSystem>(engine, nullptr);
    SceneManager::LoadScene("Forest");
    Run(2.0);
    ASSERT_EQ(engine.activeSceneName(), "Forest");
    jeep = GameObject::FindWithTag("Player");
    ASSERT_TRUE(jeep && jeep->name == "Jeep");
    body = jeep->GetComponent<Rigidbody>();
    if (!seated) return;
    Transform* t = jeep->transform();
    soldier = Instantiate(Content("Soldier"), t->TransformPoint(kSeat), t->rotation(), t);
    ASSERT_NE(soldier, nullptr);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) input->Frame(1.0 / 60);
  }
  size_t Hinges() const { return soldier->GetComponentsInChildren<HingeJoint>().size(); }
  GameObject* Part(const char* name) const { return GameObject::Find(std::string("mixamorig:") + name); }

  // A shipped turret's gun at `at`, firing at `target` until stopped.
  Turret* Gun(Vector3 at, Rigidbody* target) {
    GameObject* gun = GameObject::Create("TestTurret");
    gun->SetActive(false);
    gun->transform()->SetPosition(at);
    gun->AddComponent<AudioSource>()->playOnAwake = false;
    auto* turret = gun->AddComponent<Turret>();
    turret->Bullet = Content("TurretBullet");
    turret->myClip = {"sounds/turret_shot.ogg"};
    turret->myTarget = target;
    gun->SetActive(true);
    turret->Fire = true;
    return turret;
  }
};

// How far the parked jeep slides and how much it shakes (the summed change of its velocity and spin,
// frame to frame) over 5 s; with the soldier, also how far his head moves on the jeep.
struct Parked {
  Vector3 drift;
  float shake = 0;
  float headSlip = 0;
};

TEST_F(SeatedDriver, TheSeatedSoldierNeitherMovesNorShakesTheParkedJeep) {
  auto park = [&](bool seated) {
    Load(seated);
    Parked p;
    Transform* t = jeep->transform();
    Transform* head = seated ? Part("Head")->transform() : nullptr;
    Vector3 headOnJeep = head ? t->InverseTransformPoint(head->position()) : Vector3::zero();
    Vector3 start = t->position(), v = body->velocity(), w = body->angularVelocity();
    for (int i = 0; i < 5 * 60; ++i) {
      input->Frame(1.0 / 60);
      p.shake += (body->velocity() - v).Magnitude() + (body->angularVelocity() - w).Magnitude();
      v = body->velocity();
      w = body->angularVelocity();
      if (head)
        p.headSlip =
            std::max(p.headSlip, Vector3::Distance(t->InverseTransformPoint(head->position()), headOnJeep));
    }
    p.drift = t->position() - start;
    return p;
  };
  Parked alone = park(false);
  engine.DestroySceneObjects();
  Prefs::Install(nullptr);
  Parked seated = park(true);
  EXPECT_EQ(Hinges(), static_cast<size_t>(kParts)) << "a joint broke while parked";
  EXPECT_LT(Vector3::Distance(seated.drift, alone.drift), 0.005f)
      << "drift alone " << alone.drift.Magnitude() << " m, seated " << seated.drift.Magnitude() << " m";
  EXPECT_LT(seated.shake, alone.shake + 0.01f)
      << "shake alone " << alone.shake << ", seated " << seated.shake;
  EXPECT_LT(seated.headSlip, 0.01f) << "the soldier slumps or shakes in his seat";
}

TEST_F(SeatedDriver, ABulletOnTheSoldierKillsHimAndFailsTheLevelWhileHitsOnTheJeepOnlyDamageIt) {
  Load(true);
  auto* damage = GameObject::Find("CarDamage")->GetComponent<CarDamage>();
  auto* menu = GameObject::Find("GameCanvas")->GetComponent<PauseResumeMenu>();
  ASSERT_TRUE(damage && menu);
  ASSERT_EQ(Hinges(), static_cast<size_t>(kParts));
  Transform* t = jeep->transform();
  const float full = damage->CarDamages;

  // Half a second from 1.5 m behind the jeep at its tail: every bullet meets the body, none the soldier.
  GameObject* tail = GameObject::Create("Tail");
  tail->transform()->SetPosition(t->TransformPoint({0, 0.95f, -1.9f}));
  auto* mark = tail->AddComponent<Rigidbody>();
  mark->isKinematic = true;
  Turret* rear = Gun(t->TransformPoint({0, 0.95f, -3.4f}), mark);
  Run(0.5);
  rear->Stop = true;
  Run(3.5);
  EXPECT_LT(damage->CarDamages, full - 1) << "the bullets did not hit the jeep";
  GameObject* hole = GameObject::Find("BulletHole(Clone)");
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole->transform()->parent(), t) << "a hole on the jeep's body";
  EXPECT_EQ(Hinges(), static_cast<size_t>(kParts)) << "a hit on the jeep freed the driver";
  EXPECT_FALSE(menu->GameFailed);

  // From ahead and to the left, at the soldier's head: the first hit on him frees every joint.
  damage->CarDamages = full;
  Rigidbody* head = Part("Head")->GetComponent<Rigidbody>();
  float seatedHeight = head->position().y;
  Turret* front = Gun(t->TransformPoint(kSeat + Vector3(-2.5f, 0.9f, 2.0f)), head);
  int frames = 0;
  while (Hinges() > 0 && frames < 3 * 60) {
    input->Frame(1.0 / 60);
    ++frames;
  }
  front->Stop = true;
  ASSERT_EQ(Hinges(), 0u) << "no bullet hit the soldier in 3 s";
  EXPECT_FALSE(menu->GameFailed);
  Run(2.8);
  EXPECT_FALSE(menu->GameFailed) << "failed before 3 s";
  EXPECT_LT(head->position().y, seatedHeight - 0.5f) << "the freed body does not fall";
  Run(0.3);
  EXPECT_TRUE(menu->GameFailed) << "no failure 3 s after the kill";
}

// Killed, the freed body slumps on his seat and the jeep's floor, never through them, and the parked jeep
// neither jumps nor drifts under him.
TEST_F(SeatedDriver, TheKilledSoldierSlumpsInsideTheJeepWhichStaysPut) {
  Load(true);
  Run(1.0);
  Transform* t = jeep->transform();
  const Vector3 parked = t->position();
  const float floorTop = kSeat.y - 0.45f;  // the floor's top in the jeep's space
  Part("Hips")->SendMessage("KillMe");
  float rise = 0;
  for (int i = 0; i < static_cast<int>(2.9 * 60); ++i) {
    input->Frame(1.0 / 60);
    rise = std::max(rise, body->velocity().y);
  }
  ASSERT_EQ(Hinges(), 0u);
  for (Rigidbody* part : soldier->GetComponentsInChildren<Rigidbody>()) {
    if (part->isKinematic) continue;  // the seat
    Vector3 local = t->InverseTransformPoint(part->position());
    EXPECT_GT(local.y, floorTop - 0.05f) << part->gameObject()->name << " fell through the floor";
    EXPECT_LT(std::abs(local.x), 1.0f) << part->gameObject()->name << " fell out of the jeep";
    EXPECT_LT(part->velocity().Magnitude(), 0.2f) << part->gameObject()->name << " has not come to rest";
  }
  EXPECT_LT(rise, 0.05f) << "the jeep jumped";
  EXPECT_LT(Vector3::Distance(t->position(), parked), 0.02f) << "the jeep drifted";
}

}  // namespace
