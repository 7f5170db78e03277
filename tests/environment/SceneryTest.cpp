/*
 * Checks how scenery reacts to vehicles, loose bodies, aiming and the passing of time, using small
 * worlds built from primitives. The Impact and Rock fixtures extend EnvWorld with a vehicle to
 * crash and a rock to blow up, while simpler cases use EnvWorld directly. Tests set up objects,
 * run frames so that physics and scripts can act, and then inspect components, tags or the log.
 * Loops that reuse one world destroy their objects and run a frame before the next case.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Weapons.h"
#include "game/environment/AgacKiran.h"
#include "game/environment/Agaclar.h"
#include "game/environment/AreaColor.h"
#include "game/environment/CrashSound.h"
#include "game/environment/ExplodableRocks.h"
#include "game/environment/ScrollUVofWater.h"
#include "game/environment/destroyAfter.h"
#include "tests/environment/EnvironmentFixture.h"

using namespace engine;

namespace {

// A vehicle body (no gravity, so only its set velocity moves it) and scenery in its way along +Z.
class Impact : public EnvWorld {
 protected:
  GameObject* car = Make("Truck", {0, 1, -3});
  Rigidbody* body = nullptr;

  Impact() {
    car->tag = "Player";
    car->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
    body = car->AddComponent<Rigidbody>();
    body->mass = 3000;
    body->useGravity = false;
    car->AddComponent<AudioSource>();
  }
  // A standing tree: its object holds the trunk's collider; it stands on a container, as levels group them.
  GameObject* Tree(const std::string& name, Vector3 at) {
    GameObject* group = Engine::current().Find("Trees");
    if (!group) group = Make("Trees");
    GameObject* t = Make(name, at, group);
    t->AddComponent<BoxCollider>()->size = {0.6f, 4, 0.6f};
    return t;
  }
  // Restores both position and velocity, because an earlier crash may have changed them. The run
  // lasts long enough for 3.5 m at the given speed, but the 0.5 floor caps it at 7 s. At 3 m/s it
  // takes about 1.2 s, enough to cross the 1.95 m between the vehicle's front and a tree at the
  // origin.
  void HitAt(float speed) {
    body->MovePosition({0, 1, -3});
    body->SetVelocity({0, 0, speed});
    Seconds(3.5f / std::max(speed, 0.5f));
  }
};

TEST_F(Impact, ABreakableTreeFallsOnlyAboveWalkingPaceAndOnlyOnce) {
  car->AddComponent<AgacKiran>();
  struct Case {
    float speed;
    bool breaks;
  };
  int k = 0;
  // The limit is pinned between 0.3, which must leave the tree standing, and 0.4, which must fell
  // it.
  for (const Case& c : std::vector<Case>{{0.25f, false}, {0.3f, false}, {0.4f, true}, {3, true}}) {
    SCOPED_TRACE(c.speed);
    GameObject* tree = Tree("tree15 (" + std::to_string(k++) + ")", {0, 1, 0});
    HitAt(c.speed);
    EXPECT_EQ(tree->GetComponent<Rigidbody>() != nullptr, c.breaks);
    EXPECT_EQ(tree->CompareTag("Terrain"), c.breaks);
    EXPECT_EQ(tree->GetComponent<destroyAfter>() != nullptr, c.breaks);
    if (auto* loose = tree->GetComponent<Rigidbody>()) {
      EXPECT_EQ(loose->mass, 200);
      EXPECT_EQ(loose->drag, 0.5f);
      EXPECT_EQ(loose->angularDrag, 2);
      // The tag no longer marks a standing tree, so a second crash must add neither another body
      // nor another removal timer.
      HitAt(3);  // again: it is "Terrain" now
      EXPECT_EQ(tree->GetComponents<Rigidbody>().size(), 1u);
      EXPECT_EQ(tree->GetComponents<destroyAfter>().size(), 1u);
    }
    Destroy(tree);
    // The frame lets the destruction take effect, so the next tree doesn't share its place with
    // this one.
    engine.RunFrames(1);
  }
}

TEST_F(Impact, OtherTreesNeverBreak) {
  car->AddComponent<AgacKiran>();
  // Hit at a speed that fells a "tree15", so the name is what spares it.
  GameObject* pine = Tree("Pine 12", {0, 1, 0});
  HitAt(3);
  EXPECT_EQ(pine->GetComponent<Rigidbody>(), nullptr);
}

TEST_F(EnvWorld, ATreeGroupWakesItsLeavesOnlyForAPhysicsBody) {
  GameObject* group = Make("Trees", {0, 0, 0});
  group->AddComponent<BoxCollider>()->size = {4, 4, 4};
  group->AddComponent<Agaclar>();
  std::vector<Yapraklar*> leaves;
  for (int i = 0; i < 3; ++i) leaves.push_back(Make("Leaf", {0, 3, 0}, group)->AddComponent<Yapraklar>());
  // A kinematic mover without a body of its own: a collider alone.
  GameObject* stone = Make("Stone", {0, 0, 6});
  stone->AddComponent<SphereCollider>();
  // The box starts 3.5 m above the group's top and needs roughly 0.8 s to fall. It is still in the
  // air when the stone is checked at 0.25 s, so it can't be what wakes the leaves then.
  GameObject* box = Body("Box", {0, 6, 0});
  Seconds(0.05f);
  // At z = 1 the stone's centre lies inside the group's box, which reaches 2 m from its middle, so
  // the two colliders do overlap.
  stone->transform()->SetPosition({0, 0, 1});
  Seconds(0.2f);
  for (auto* l : leaves) EXPECT_FALSE(l->Ht) << "a collider without a body does nothing";
  (void)box;
  Seconds(1.5f);  // the box falls onto the group
  for (auto* l : leaves) {
    EXPECT_TRUE(l->Ht);
    EXPECT_GE(l->MyLStart, 3);
    EXPECT_LE(l->MyLStart, 5);
  }
}

TEST_F(EnvWorld, ShakenLeavesCalmWithinTheirThreeToFiveSecondsAndEndLevel) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // Each seed gives a repeatable draw, so several amplitudes are tried without the test varying
    // between runs.
    Random::InitState(seed);
    GameObject* leaf = Make("Leaf");
    auto* y = leaf->AddComponent<Yapraklar>();
    leaf->SendMessage("Get");
    float start = y->MyLStart;
    float most = 0;
    int frames = 0;
    // The 600 frame cap is 10 s, twice the longest shake, so leaves that never calm fail the
    // duration check instead of hanging the test.
    while (y->MyLimit > 0 && frames < 600) {
      engine.RunFrames(1);
      ++frames;
      Vector3 e = leaf->transform()->localEulerAngles();
      // Euler angles come back as 0 to 360, so a tilt of -3 degrees reads as 357 and is folded
      // back before its size is compared.
      for (float a : {e.x, e.y, e.z}) most = std::max(most, std::fabs(a > 180 ? a - 360 : a));
    }
    EXPECT_NEAR(frames / 60.0f, start, 0.05f) << "calm after as many seconds as its amplitude";
    EXPECT_GT(most, start * 0.8f);
    EXPECT_LE(most, start + 0.01f);
    EXPECT_NEAR(Quaternion::Angle(leaf->transform()->localRotation(), Quaternion::identity()), 0, 1e-3f);
    engine.RunFrames(1);
    EXPECT_FALSE(y->enabled()) << "calm leaves are off the frame";
    // The component is disabled at this point, so the message has to reach it anyway and switch it
    // on again.
    leaf->SendMessage("Get");
    engine.RunFrames(2);
    EXPECT_TRUE(y->enabled()) << "another hit shakes them again";
    Destroy(leaf);
    engine.RunFrames(1);
  }
}

// A rock with two kinematic fragments, the fire button and an aimer on the vehicle.
class Rock : public EnvWorld {
 protected:
  GameObject* rock = Make("Rock", {0, 1, 10});
  ExplodableRocks* rocks = rock->AddComponent<ExplodableRocks>();
  GameObject* aimer = Make("Aimer", {0, 1, 0});
  GameObject* button = nullptr;
  std::vector<Rigidbody*> parts;

  Rock() {
    rock->AddComponent<MeshFilter>();
    rock->AddComponent<MeshRenderer>();
    rock->AddComponent<SphereCollider>()->radius = 1;
    rock->AddComponent<AudioSource>()->loop = true;
    button = Make("Fire", {}, Make("WeaponFire"));
    // Starts hidden, so finding it shown later is the effect of aiming.
    button->SetActive(false);
    // The fragments sit half a metre either side of the rock's centre, inside its sphere, and are
    // kinematic so that they stay put until the explosion frees them.
    for (float x : {-0.5f, 0.5f}) {
      GameObject* p = Make("Part", {x, 1, 10});
      p->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
      auto* b = p->AddComponent<Rigidbody>();
      b->isKinematic = true;
      parts.push_back(b);
      rocks->Parts.emplace_back(b);
    }
    rocks->Aimer = aimer->transform();
    rocks->Distanc = 30;
    rocks->ExplosionForce = 60000;
  }
  // The position is set first because LookAt turns the aimer from where it stands. The frames
  // afterwards let the rock notice the new aim.
  void Aim(Vector3 from, Vector3 at) {
    aimer->transform()->SetPosition(from);
    aimer->transform()->LookAt(at);
    Seconds(0.1f);
  }
};

TEST_F(Rock, AimingWithinRangeShowsTheFireButtonAndBeyondItChangesNothing) {
  Aim({0, 1, 0}, {0, 1, 10});
  EXPECT_TRUE(button->activeSelf());
  EXPECT_EQ(ExplodableRocks::Aimed(), rocks);
  // From 10 m away, well within the 30 m range, looking aside must hide the button and clear the
  // aimed rock.
  Aim({0, 1, 0}, {10, 1, 0});
  EXPECT_FALSE(button->activeSelf()) << "aimed elsewhere";
  EXPECT_EQ(ExplodableRocks::Aimed(), nullptr);
  Aim({0, 1, 0}, {0, 1, 10});
  Aim({0, 1, -40}, {10, 1, 0});  // out of range, looking away: the button stays as it was
  EXPECT_TRUE(button->activeSelf());
  // Now 50 m away and facing the rock. The button is hidden by hand first, so it would show up
  // again if range were ignored.
  Aim({0, 1, -40}, {0, 1, 10});
  button->SetActive(false);
  Seconds(0.1f);
  EXPECT_FALSE(button->activeSelf()) << "out of range, looking at it";
}

TEST_F(Rock, TheAimedRockBecomesTheFireButtonsTargetAndAPressBlowsItUp) {
  Make("Cannon")->tag = "Weapon";
  auto* fire = Make("FireButtons")->AddComponent<FireWeapon>();
  // Aiming aside first proves that the target is empty until the rock is really aimed at.
  Aim({0, 1, 0}, {10, 1, 0});
  EXPECT_EQ(fire->Destroys.get(), nullptr) << "aimed elsewhere";
  Aim({0, 1, 0}, {0, 1, 10});
  EXPECT_EQ(fire->Destroys.get(), rock);
  fire->Fires();
  EXPECT_TRUE(rocks->Entered);
  EXPECT_FALSE(rock->GetComponent<MeshRenderer>()->enabled());
}

TEST_F(Rock, AnExplodedRockThrowsItsFragmentsAndIgnoresAimingAfterwards) {
  Aim({0, 1, 0}, {0, 1, 10});
  // The checks up to the loop flag run with no frame in between, so the message itself must hide
  // the rock and switch off its collider. The fragments need the half second of physics that
  // follows.
  rock->SendMessage("Explode");
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FALSE(rock->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(rock->GetComponent<SphereCollider>()->enabled());
  EXPECT_FALSE(rock->GetComponent<AudioSource>()->loop);
  Seconds(0.5f);
  for (auto* p : parts) {
    EXPECT_FALSE(p->isKinematic);
    // They began at 0.5 from the centre line, so anything past 0.6 on either side is outward
    // movement.
    EXPECT_GT(std::fabs(p->transform()->position().x), 0.6f) << "pushed away from the centre";
  }
  Aim({0, 1, 0}, {0, 1, 10});
  EXPECT_FALSE(button->activeSelf());
  EXPECT_EQ(ExplodableRocks::Aimed(), nullptr);
}

TEST_F(EnvWorld, AFallingRockSetsOffOnlyWhatIsNamedPatlat) {
  // Both targets are built alike and the rock drops 2 m onto each, so the name alone decides
  // whether the hidden child is activated.
  for (const char* name : {"Patlat", "Ground"}) {
    SCOPED_TRACE(name);
    GameObject* target = Make(name, {0, 0, 0});
    target->AddComponent<BoxCollider>()->size = {4, 1, 4};
    GameObject* charge = Make("Charge", {}, target);
    charge->SetActive(false);
    GameObject* rock = Body("Rock", {0, 3, 0});
    rock->AddComponent<OnthrRock>();
    Seconds(1.5f);
    EXPECT_EQ(charge->activeSelf(), std::string(name) == "Patlat");
    Destroy(target);
    Destroy(rock);
    engine.RunFrames(1);
  }
}

TEST_F(Impact, CrashSoundsPickRockOrWoodByTheSceneryName) {
  // Each list names a clip of its own that is not there: the one loaded is logged, so the log tells
  // which list played.
  auto* crash = car->AddComponent<CrashSound>();
  Seconds(0.05f);
  EXPECT_EQ(car->GetComponent<AudioSource>()->spatialBlend, 1);
  struct Case {
    const char* hit;
    bool rock, wood;
  };
  int k = 0;
  for (const Case& c :
       std::vector<Case>{{"Rock7", true, false}, {"tree3", false, true}, {"Shed", false, false}}) {
    SCOPED_TRACE(c.hit);
    // The declarators are evaluated in order, so both paths get the same number and the counter
    // then moves on. Fresh paths keep one case's clips apart from another's.
    std::string rock = "missing/rock" + std::to_string(k) + ".ogg",
                wood = "missing/wood" + std::to_string(k++) + ".ogg";
    crash->Rocks = {AssetRef{rock}};
    crash->Woods = {AssetRef{wood}};
    GameObject* group = Make("Scenery");
    Make(c.hit, {0, 1, 0}, group)->AddComponent<BoxCollider>();
    // Capturing starts just before the crash, so what is logged belongs to this hit.
    LogCapture log;
    HitAt(3);
    EXPECT_EQ(log.Contains(rock), c.rock);
    EXPECT_EQ(log.Contains(wood), c.wood);
    Destroy(group);
    engine.RunFrames(1);
  }
}

TEST_F(EnvWorld, DestroyAfterRemovesItsObjectInTimeWithOrWithoutChildren) {
  struct Case {
    int children;
    bool capsuleGoes;
  };
  for (const Case& c : std::vector<Case>{{0, false}, {1, false}, {2, false}, {3, true}}) {
    SCOPED_TRACE(c.children);
    GameObject* tree = Make("Fallen");
    for (int i = 0; i < c.children; ++i) Make("Part", {}, tree)->AddComponent<CapsuleCollider>();
    tree->AddComponent<destroyAfter>();
    // The reference turns false once the object is destroyed, which can be tested without touching
    // the raw pointer.
    Ref<GameObject> ref(tree);
    Seconds(5.2f);
    if (c.children >= 3) {
      // With three children the third loses its capsule by 5.2 s, while the object itself is still
      // there. The first two keep theirs.
      EXPECT_EQ(tree->transform()->GetChild(2)->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
    }
    for (int i = 0; i < std::min(c.children, 2); ++i)
      EXPECT_NE(tree->transform()->GetChild(i)->gameObject()->GetComponent<CapsuleCollider>(), nullptr);
    // This brings the total to 7.9 s, and the next wait to 8.1 s, so the removal is pinned to the
    // 0.2 s around 8.
    Seconds(2.7f);
    EXPECT_TRUE(ref);
    Seconds(0.2f);
    EXPECT_FALSE(ref) << "gone 8 s after it was added";
  }
}

TEST_F(EnvWorld, WaterScrollsWithTheLevelsWholeGameTime) {
  GameObject* water = Make("Water");
  auto* r = water->AddComponent<MeshRenderer>();
  auto* scroll = water->AddComponent<ScrollUVofWater>();
  scroll->scrollSpeed_Y = 0.25f;
  Seconds(4);
  float t = static_cast<float>(Time::time());
  // Only the Y speed is set above, so x runs at the component's default of 0.5. After 4 s the
  // offsets are 2 and 1.
  EXPECT_NEAR(r->material()->mainTextureOffset.x, t * 0.5f, 1e-4f);
  EXPECT_NEAR(r->material()->mainTextureOffset.y, t * 0.25f, 1e-4f);
  EXPECT_GT(r->material()->mainTextureOffset.x, 1.9f) << "it keeps growing, never wraps";
}

TEST_F(EnvWorld, AZoneMarkerShowsOnlyInTheDebugView) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // Set before the marker is created, so the marker sees the right mode from its first frame.
    AreaColor::debugView = debug;
    GameObject* zone = Make("Zone", {1, 2, 3});
    zone->transform()->SetLocalScale({10, 6, 10});
    zone->AddComponent<AreaColor>()->myColor = {1, 0, 0, 0.3f};
    Seconds(0.05f);
    auto renderers = zone->GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), debug ? 1u : 0u);
    if (debug) {
      EXPECT_EQ(renderers[0]->color, Color(1, 0, 0, 0.3f));
      EXPECT_NEAR(renderers[0]->transform()->lossyScale().y, 6, 1e-4f) << "radius half the y scale";
      EXPECT_EQ(renderers[0]->transform()->position(), Vector3(1, 2, 3));
    }
    Destroy(zone);
    engine.RunFrames(1);
  }
  // The flag is static and outlives the world, so it is put back for the tests that follow.
  AreaColor::debugView = false;
}

}  // namespace
