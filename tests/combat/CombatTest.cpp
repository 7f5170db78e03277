/*
 * Checks the weapons: turret, bullets, cannon, missile salvos and explosions, along with the
 * driver's joints and timed removal. A test builds its objects on the mission fixture, moves the
 * vehicle into a zone or calls a weapon directly, steps the engine and looks at the outcome.
 * Object counts reveal bullets and missiles that were made or have gone, and MessageLog components
 * count the messages that hits send. Many runs stop just before and just after a moment when
 * something is due, so changing a delay in the game code means changing the run lengths here.
 */
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Joints.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneBuilder.h"
#include "game/combat/Explosions.h"
#include "game/combat/Turret.h"
#include "game/combat/Weapons.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

using Combat = MissionWorld;

// Builds the turret inactive and activates it once Bullet and myTarget are set, so code that runs
// on activation finds both in place.
Turret* MakeTurret(Vector3 at, Rigidbody* target) {
  GameObject* gun = GameObject::Create("Turret");
  gun->SetActive(false);
  gun->transform()->SetPosition(at);
  Turret* turret = gun->AddComponent<Turret>();
  turret->Bullet = {"TestBullet", TestContent()};
  turret->myTarget = target;
  gun->SetActive(true);
  return turret;
}

TEST_F(Combat, TurretAimsOneSecondAheadAlongTheTargetsForward) {
  GameObject* gun = GameObject::Create("Gun");
  Transform& target = *car->transform();
  car->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // faces +X
  EXPECT_EQ(Turret::AimPoint(target, Vector3::zero()), target.position()) << "a stationary target";
  // Sliding sideways at 20 units per second: still 20 ahead along its own forward direction.
  Vector3 aim = Turret::AimPoint(target, Vector3(0, 0, 20));
  EXPECT_LT(Vector3::Distance(aim, target.position() + Vector3(20, 0, 0)), 1e-4f);
  (void)gun;
  Turret* turret = MakeTurret({-30, 0, 30}, body);
  turret->Fire = true;
  body->SetVelocity({0, 0, 20});
  engine.Frame(1.0 / 60);
  // Worked out after the frame, from where turret and target are by then. A dot product above
  // 0.999 allows an error of about 2.5 degrees.
  Vector3 expected =
      (Turret::AimPoint(target, body->velocity()) - turret->transform()->position()).Normalized();
  EXPECT_GT(Vector3::Dot(turret->transform()->forward(), expected), 0.999f);
}

TEST_F(Combat, ZoneKeepsTheTurretFiringEightTimesASecondAndAQuickReentryDoublesIt) {
  body->isKinematic = true;                            // the bullets must not move the target here
  Turret* turret = MakeTurret({5, 40, 105}, nullptr);  // high above, shooting into the sky
  turret->myTarget = nullptr;
  auto* area = Zone<TurretArea>("TurretArea");
  area->myTurret = turret;
  size_t before = engine.objectCount();
  // Counts objects above the starting number, which stand for bullets because the test itself
  // makes nothing more. The subtraction is unsigned, so it would wrap if an older object
  // disappeared.
  auto bullets = [&] { return engine.objectCount() - before; };
  Enter();
  Run(1.0);
  size_t inOneSecond = bullets();
  // One shot each 0.125 s gives 8 in a second; the tolerance accepts 8 or 9.
  EXPECT_NEAR(static_cast<double>(inOneSecond), 8.8, 1.0) << "one shot every 0.125 s";
  Leave();
  size_t atLeave = bullets();
  Run(0.5);
  EXPECT_LE(bullets(), atLeave + 1) << "firing ends after the shot in progress";
  // Out and back in within one wait: a second cycle runs beside the first.
  Enter();
  Put(car, kAway);
  // Two frames away last about 0.033 s, less than the 0.125 s wait, so the first cycle has not yet
  // noticed the exit when the second begins. Two cycles of 8 shots make the 16 expected below.
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  Put(car, kZone);
  size_t start = bullets();
  Run(1.0);
  EXPECT_NEAR(static_cast<double>(bullets() - start), 16, 2) << "twice as often";
  Leave();
  // Six seconds outlast the 5 s life of the last bullet fired.
  Run(6);
  EXPECT_EQ(bullets(), 0u) << "bullets that hit nothing are gone after 5 s";
  EXPECT_EQ(engine.objectCount(), before);
}

TEST_F(Combat, BulletHitsDamageTheVehicleAndKillTheDriverOnlyThroughMixamorigParts) {
  Put(car, kZone);
  auto* damage = GameObject::Create("CarDamage")->AddComponent<MessageLog>();
  auto* hips = GameObject::Create("mixamorig:Hips")->AddComponent<MessageLog>();
  GameObject* arm = GameObject::Create("mixamorig:LeftArm");
  arm->transform()->SetParent(car->transform(), false);
  arm->transform()->SetLocalPosition({0, 2, 0});
  arm->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
  auto* armBody = arm->AddComponent<Rigidbody>();
  // Kinematic, so the arm stays where its parent puts it instead of falling.
  armBody->isKinematic = true;
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition(kZone + Vector3(20, 0, 0));
  wall->AddComponent<BoxCollider>()->size = {4, 4, 2};
  Run(0.05);
  // A hit on the vehicle itself only damages it, a hit on the arm 2 units higher also sends the
  // kill message, and the wall 20 units aside gets neither, only an impact effect.
  const struct {
    Vector3 aim;
    int kills, hits;
    const char* holeOn;  // the parent of the hole; null: an impact left in the world
  } cases[] = {
      {kZone, 0, 1, "Truck"},
      {kZone + Vector3(0, 2, 0), 1, 1, "mixamorig:LeftArm"},
      {kZone + Vector3(20, 0, 0), 0, 0, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.holeOn ? c.holeOn : "wall");
    // The counters add up over time, so each row starts them at zero.
    damage->bulletTime = hips->killMe = 0;
    body->SetVelocity(Vector3::zero());
    // The bullet starts 4 units short of its aim and, unrotated, flies along +Z.
    GameObject* b =
        Instantiate({"TestBullet", TestContent()}, c.aim + Vector3(0, 0, -4), Quaternion::identity());
    ASSERT_NE(b, nullptr);
    // The Ref turns false once the object is destroyed, whereas the raw pointer would be left
    // dangling.
    Ref<GameObject> live = b;
    Run(0.6);
    EXPECT_FALSE(live) << "a bullet goes at its first hit";
    EXPECT_EQ(hips->killMe, c.kills);
    EXPECT_EQ(damage->bulletTime, c.hits);
    if (c.holeOn) {
      GameObject* hole = GameObject::Find("Hole(Clone)");
      ASSERT_NE(hole, nullptr);
      EXPECT_EQ(hole->transform()->parent()->gameObject()->name, c.holeOn);
      EXPECT_GT(body->velocity().z, 0.0f) << "the hit shoves the vehicle along the bullet";
      // Renamed so that the next row's search by name cannot find this hole again.
      hole->name = "OldHole";
    } else {
      EXPECT_EQ(GameObject::Find("Hole(Clone)"), nullptr);
      GameObject* impact = GameObject::Find("Impact(Clone)");
      ASSERT_NE(impact, nullptr);
      EXPECT_EQ(impact->transform()->parent(), nullptr);
      Run(1.1);
      EXPECT_EQ(GameObject::Find("Impact(Clone)"), nullptr) << "its remover takes it";
    }
  }
}

// A bullet covers 0.8 m a physics step here: a 4 cm plate of the driver is hit wherever the steps fall.
TEST_F(Combat, AFastBulletHitsAThinPartItsStepsWouldJumpOver) {
  Put(car, kZone);
  GameObject::Create("CarDamage")->AddComponent<MessageLog>();
  auto* hips = GameObject::Create("mixamorig:Hips")->AddComponent<MessageLog>();
  GameObject* plate = GameObject::Create("mixamorig:Spine");
  plate->transform()->SetParent(car->transform(), false);
  plate->transform()->SetLocalPosition({0, 2, 0});
  // At 0.04 the plate is a twentieth of the 0.8 a bullet covers in one step, so testing only the
  // end of each step would nearly always miss it.
  plate->AddComponent<BoxCollider>()->size = {1, 1, 0.04f};
  plate->AddComponent<Rigidbody>()->isKinematic = true;
  Run(0.05);
  for (float d : {0.5f, 0.7f, 0.9f, 1.1f, 1.3f}) {  // a whole step's length of starting points
    SCOPED_TRACE(d);
    hips->killMe = 0;
    Ref<GameObject> b =
        Instantiate({"TestBullet", TestContent()}, kZone + Vector3(0, 2, -d), Quaternion::identity());
    Run(0.3);
    EXPECT_FALSE(b);
    EXPECT_EQ(hips->killMe, 1) << "the bullet passed through";
    GameObject* hole = GameObject::Find("Hole(Clone)");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->transform()->parent(), plate->transform());
    // The tolerance is far below one step of 0.8, so the hole must lie at the point of contact and
    // not where a step happened to end.
    EXPECT_NEAR(hole->transform()->position().z, kZone.z, 0.15f)
        << "the hole is not where the bullet met the plate";
    // Removed so that the next starting distance has to produce a hole of its own.
    Destroy(hole);
  }
}

TEST_F(Combat, BulletsScatterUpToEightDegreesAboutXAndZ) {
  float widest = 0;
  for (int i = 0; i < 40; ++i) {
    GameObject* b =
        Instantiate({"TestBullet", TestContent()}, {100, 50, float(i)}, Quaternion::Euler(0, 30, 0));
    // One frame lets the bullet's start-up apply the scatter before the angles are read.
    engine.Frame(1.0 / 60);
    Vector3 e = b->transform()->localEulerAngles();
    // Euler angles come back as 0 to 360, so 355 has to be read as -5 before it is compared with
    // the limit.
    auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
    EXPECT_LE(std::fabs(signedAngle(e.x)), 8.01f);
    EXPECT_LE(std::fabs(signedAngle(e.z)), 8.01f);
    EXPECT_NEAR(e.y, 30, 1.0f);
    widest = std::max(widest, std::fabs(signedAngle(e.x)));
    Destroy(b);
  }
  // Bullets flying dead straight would pass the limits above, so at least one of the 40 must tilt
  // by more than 4 degrees.
  EXPECT_GT(widest, 4.0f) << "no scatter";
}

TEST_F(Combat, KillMeFreesEveryHingeOfTheDriverAndFailsThreeSecondsLater) {
  GameObject* hips = GameObject::Create("mixamorig:Hips");
  hips->transform()->SetParent(car->transform(), false);
  auto part = [](const char* name, GameObject* parent) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<Rigidbody>();
    o->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    o->AddComponent<HingeJoint>();
    return o;
  };
  // The head hangs under the spine and not directly under the hips, so freeing only direct
  // children would leave its hinge behind.
  GameObject* spine = part("mixamorig:Spine", hips);
  part("mixamorig:Head", spine);
  part("mixamorig:LeftUpLeg", hips);
  hips->AddComponent<Rigidbody>();
  hips->AddComponent<HingeJoint>();
  auto* cleaner = hips->AddComponent<JointCleaner>();
  Run(0.1);
  hips->SendMessage("KillMe");
  hips->SendMessage("KillMe");  // a second hit: its own routine, the same failure
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(car->GetComponentsInChildren<HingeJoint>().empty());
  (void)cleaner;
  // About 2.82 s after the messages the mission is still on; 0.3 s more passes the three-second
  // mark.
  Run(2.8);
  EXPECT_FALSE(flags->GameFailed);
  Run(0.3);
  EXPECT_TRUE(flags->GameFailed);
}

TEST_F(Combat, CannonFiresOncePerFourSecondsWithRecoilAndTheBarrelCreepsHome) {
  GameObject* weapon = GameObject::Create("Cannon");
  weapon->tag = "Weapon";
  weapon->transform()->SetParent(car->transform(), false);
  GameObject* barrel = GameObject::Create("Namlu");
  barrel->transform()->SetParent(weapon->transform(), false);
  auto* cannon = weapon->AddComponent<BigCannon>();
  cannon->Namlu = barrel->transform();
  GameObject* button = GameObject::Create("FireButton");
  auto* fire = button->AddComponent<FireWeapon>();
  auto* rock = GameObject::Create("ExplodingRock")->AddComponent<MessageLog>();
  fire->Destroys = rock->gameObject();
  engine.Frame(1.0 / 60);
  // The test never assigns Fire, so the button must have picked up the tagged weapon during the
  // first frame.
  EXPECT_EQ(fire->Fire.get(), weapon);
  fire->Fires();
  EXPECT_EQ(rock->explode, 1);
  EXPECT_TRUE(cannon->firing());
  // The barrel jumps back at once, within the call and before a frame has run.
  EXPECT_FLOAT_EQ(barrel->transform()->localPosition().z, -0.01469f);
  Run(0.1);
  EXPECT_LT(body->velocity().z, -1.0f) << "the recoil throws the vehicle back";
  EXPECT_GT(body->velocity().z, -BigCannon::kMaxRecoil - 0.01f) << "but not at the speed of a car";
  EXPECT_NEAR(barrel->transform()->localPosition().z, -0.01469f + 0.002f, 2e-4f) << "0.02 units per second";
  Run(1.0);
  // Creeping 0.01469 at 0.02 per second takes about 0.73 s, so after 1.1 s the barrel is home, and
  // exactly zero shows that it does not overshoot.
  EXPECT_EQ(barrel->transform()->localPosition(), Vector3::zero());
  // Stopped here so that recoil from a second shot would be visible.
  body->SetVelocity(Vector3::zero());
  Run(1.0);
  fire->Fires();  // 2.1 s after the first shot: nothing
  Run(0.1);
  EXPECT_NEAR(body->velocity().z, 0, 1e-3f);
  EXPECT_EQ(barrel->transform()->localPosition(), Vector3::zero());
  // This brings the time since the first shot to 4.2 s. If the refused press had restarted the
  // wait, the cannon would still be busy.
  Run(2.0);
  EXPECT_FALSE(cannon->firing());
  fire->Fires();
  EXPECT_TRUE(cannon->firing()) << "ready again after 4 s";
}

TEST_F(Combat, WithoutAWeaponTheButtonGoesAndACannonWithoutABarrelSaysSo) {
  GameObject* button = GameObject::Create("FireButton");
  Ref<GameObject> held = button;
  button->AddComponent<FireWeapon>();
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(held);
  LogCapture log;
  GameObject* weapon = GameObject::Create("Cannon");
  weapon->transform()->SetParent(car->transform(), false);
  auto* cannon = weapon->AddComponent<BigCannon>();
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("Truck Silahı namlu tanımlanmadı"));
  // Firing without a barrel must be refused and must not start the reload wait.
  cannon->Fire();
  EXPECT_FALSE(cannon->firing());
}

TEST_F(Combat, SalvoLaunchesCountMissilesOnTheLauncherEveryPointFourSecondsAndTheyWobbleTogether) {
  GameObject* roof = GameObject::Create("car_roof_mod6B_Launcher");
  roof->transform()->SetParent(car->transform(), false);
  auto* launcher = roof->AddComponent<MissileLauncher>();
  launcher->Count = 3;
  launcher->Missile = {"TestMissile", TestContent()};
  for (float x : {-0.5f, 0.5f}) {
    GameObject* dot = GameObject::Create("Dot");
    dot->transform()->SetParent(roof->transform(), false);
    dot->transform()->SetLocalPosition({x, 0, 0});
    launcher->Dots.push_back(dot->transform());
  }
  auto* trigger = Zone<MissileTrigger>("MissileZone");
  size_t before = engine.objectCount();
  Enter();  // the trigger's "FireNow"
  (void)trigger;
  std::vector<int> counts;
  for (int i = 0; i < 6; ++i) {
    // The two dots are children of the launcher too, so they are taken off to leave the missiles.
    // Samples come every 0.2 s and launches every 0.4 s, so each count appears twice.
    counts.push_back(static_cast<int>(roof->transform()->childCount()) - 2);
    Run(0.2);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3}));
  std::vector<Transform*> missiles;
  for (Transform* t : roof->transform()->children())
    if (t->gameObject()->GetComponent<Missile>()) missiles.push_back(t);
  ASSERT_EQ(missiles.size(), 3u);
  for (Transform* m : missiles) {
    float yaw = m->localEulerAngles().y;
    // Wobble takes the shared clock and not a missile's age, so missiles launched 0.4 s apart show
    // the same yaw.
    EXPECT_NEAR(yaw, Missile::Wobble(Time::time()), 1e-2f) << "the missiles wobble in step";
  }
  EXPECT_NEAR(Missile::Wobble(2.5), 2.5f, 1e-5f);
  EXPECT_NEAR(Missile::Wobble(5), 5, 1e-5f);
  EXPECT_NEAR(Missile::Wobble(17.5), 2.5f, 1e-5f);
  Leave();
  Enter();
  // Two dots and three missiles make 5; a second salvo would add its first missile straight away.
  EXPECT_EQ(roof->transform()->childCount(), 5) << "one salvo per trigger";
  Run(5);
  EXPECT_EQ(engine.objectCount(), before) << "spent missiles are gone";
}

TEST_F(Combat, ExplosionGoesOffOnceAndABodyAtTheRadiusIsReleasedWithoutAPush) {
  auto* blast = Zone<ExplosionBig>("Blast");
  GameObject* effect = GameObject::Create("Fireball");
  effect->transform()->SetParent(blast->transform(), false);
  effect->SetActive(false);
  blast->force = 500000;
  blast->radius = 10;
  // Crates are kinematic and free of gravity, so they hold still until the blast releases them,
  // and any later speed comes from its push.
  auto crate = [](Vector3 at) {
    GameObject* o = GameObject::Create("Debris");
    o->transform()->SetPosition(at);
    auto* b = o->AddComponent<Rigidbody>();
    b->isKinematic = true;
    b->useGravity = false;
    o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return b;
  };
  Rigidbody* near = crate(kZone + Vector3(4, 0, 0));
  // Exactly 10 units from the centre, equal to the radius.
  Rigidbody* edge = crate(kZone + Vector3(0, 0, -10));
  blast->myObjects = {near, edge};
  Run(0.1);
  Enter();
  Leave();
  Enter();  // 0.3 s after the first entry
  // With the 0.3 s already passed this is 0.9 s after the first entry, just before the blast; the
  // next 0.15 s crosses the one-second mark.
  Run(0.6);
  EXPECT_FALSE(effect->activeSelf());
  Run(0.15);
  EXPECT_TRUE(effect->activeSelf()) << "the blast 1 s after the entry";
  // The effect shows first and the bodies are released a little later, within the next 0.2 s.
  EXPECT_TRUE(near->isKinematic);
  Run(0.2);
  EXPECT_FALSE(near->isKinematic || edge->isKinematic);
  EXPECT_GT(near->velocity().x, 1.0f) << "pushed away from the centre";
  EXPECT_EQ(edge->velocity(), Vector3::zero()) << "exactly at the radius: no push";
  EXPECT_GT(blast->shake(), 0.4f);
  near->SetVelocity(Vector3::zero());
  // Frozen again so that a second explosion would give itself away by releasing the body. The 2 s
  // run below is longer than the one-second delay.
  near->isKinematic = true;
  Leave();
  Enter();
  Run(2);
  EXPECT_TRUE(near->isKinematic) << "a second explosion";
  Run(1);
  EXPECT_EQ(blast->shake(), 0) << "the shake fades out over 2.5 s";
}

TEST_F(Combat, DestroyerWithNoTimeRemovesItsObjectOneFrameAfterCreation) {
  GameObject* smoke = GameObject::Create("Smoke");
  GameObject::Create("Puff")->transform()->SetParent(smoke->transform());
  smoke->AddComponent<Destroyer>();
  Ref<GameObject> held = smoke;
  // Counted with both Smoke and its child Puff in place, which is why two objects must be missing
  // at the end.
  size_t before = engine.objectCount();
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(held);
  engine.Frame(1.0 / 60);
  EXPECT_FALSE(held);
  EXPECT_EQ(engine.objectCount(), before - 2) << "with everything under it";
}

}  // namespace

namespace {

// The weapons a vehicle carries, as the content makes them: each answers the fire button.
TEST_F(Combat, TheContentsWeaponsFireFromTheButton) {
  // Without GAME_SOURCE_DIR the content is looked for under the current directory, so the test
  // then has to start from the source root.
  const std::string content =
      std::string(std::getenv("GAME_SOURCE_DIR") ? std::getenv("GAME_SOURCE_DIR") : ".") + "/content";
  for (const char* name : {"RoofCannon", "car_roof_mod6B_Launcher"}) {
    SCOPED_TRACE(name);
    GameObject* weapon =
        Instantiate({name, content}, {5, 1.5f, 105}, Quaternion::identity(), car->transform());
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->tag, "Weapon");
    auto* button = GameObject::Create("FireButtons")->AddComponent<FireWeapon>();
    // Taken after weapon and button exist, so the later growth comes from firing alone.
    size_t before = engine.objectCount();
    engine.Frame(1.0 / 60);
    button->Fires();
    engine.Frame(1.0 / 60);
    if (auto* cannon = weapon->GetComponent<BigCannon>()) {
      EXPECT_TRUE(cannon->firing());
      EXPECT_TRUE(cannon->myParts->isPlaying()) << "no muzzle effect";
    } else {
      Run(0.5);
      EXPECT_GE(engine.objectCount(), before + 2) << "no missiles";
    }
    Run(5);
    // Switched off, renamed and untagged so that the next round's button cannot pick this weapon
    // instead of the new one.
    weapon->SetActive(false);
    weapon->name = "Spent";
    weapon->tag = "Untagged";
    Destroy(button->gameObject());
  }
}

}  // namespace

namespace {

// The keyboard's F and the controller's X fire as the button does, once per press.
TEST_F(Combat, TheFireKeyAndTheControllersXFireTheWeapon) {
  GameObject* roof = GameObject::Create("car_roof_mod6B_Launcher");
  roof->transform()->SetParent(car->transform(), false);
  auto* launcher = roof->AddComponent<MissileLauncher>();
  launcher->Count = 1;
  launcher->Missile = {"TestMissile", TestContent()};
  GameObject* dot = GameObject::Create("Dot");
  dot->transform()->SetParent(roof->transform(), false);
  launcher->Dots.push_back(dot->transform());
  // Holds the key for three frames and then applies an empty record, so that the next call counts
  // as a new press.
  auto press = [&](KeyCode key) {
    InputRecord held;
    held.keys = {key};
    for (int i = 0; i < 3; ++i) {  // held for three frames: one salvo
      Input::Apply(held, 1.0f / 60);
      engine.Frame(1.0 / 60);
    }
    Input::Apply({}, 1.0f / 60);
    engine.Frame(1.0 / 60);
  };
  press(KeyCode::F);
  // One dot plus one missile: holding the key for three frames must still launch only once. The
  // controller's press adds the third child, and G adds none.
  EXPECT_EQ(roof->transform()->childCount(), 2);
  press(JoystickButton(2));
  EXPECT_EQ(roof->transform()->childCount(), 3);
  press(KeyCode::G);
  EXPECT_EQ(roof->transform()->childCount(), 3);
  // Input state is static and outlives the test, so it is cleared for whichever test runs next.
  Input::Reset();
}

}  // namespace
