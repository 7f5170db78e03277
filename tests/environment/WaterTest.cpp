/*
 * Moves objects into and out of water volumes and checks the effects on camera, vehicle, tyres,
 * foam, floating bodies and river logs. The tests build a small world through EnvWorld, then
 * alternate between placing a body and calling Seconds, because entries and exits are noticed
 * while simulated time runs. Zone sizes are full widths centred on the given point, so a zone 10
 * wide at the origin reaches from -5 to 5.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/camera/CamUnderWater.h"
#include "game/environment/RiverScript.h"
#include "game/environment/SwimmableObjects.h"
#include "game/environment/WaterInParticle.h"
#include "game/environment/WaterTrigger.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "tests/environment/EnvironmentFixture.h"

using namespace engine;

namespace {

// A kinematic probe the test moves in and out of the volumes, as the camera rig's trigger sphere or a
// vehicle moves.
GameObject* Probe(const std::string& name, const std::string& tag, Vector3 at, bool trigger = false) {
  GameObject* o = EnvWorld::Make(name, at);
  o->tag = tag;
  o->AddComponent<SphereCollider>()->isTrigger = trigger;
  auto* body = o->AddComponent<Rigidbody>();
  body->isKinematic = true;
  return o;
}

// The zone is untagged, so the effects come from its WaterTrigger and not from a tag. Comparing
// the whole message list shows that one message is sent per direction, although two bodies cross
// together.
TEST_F(EnvWorld, AWaterVolumePutsTheCameraUnderAndTellsTheEngineModelOfTheVehicle) {
  Zone("Lake", "Untagged", {0, 0, 0}, {10, 4, 10})->AddComponent<WaterTrigger>();
  auto* heat = Make("GUIEngine")->AddComponent<MessageLog>();
  GameObject* cam = Probe("Main Camera", "MainCamera", {0, 10, 0}, true);
  auto* under = cam->AddComponent<CamUnderWater>();
  GameObject* car = Probe("Truck", "Player", {20, 0, 0});
  Seconds(0.2f);

  cam->transform()->SetPosition({0, 0, 0});
  car->transform()->SetPosition({0, 0, 2});
  Seconds(0.2f);
  EXPECT_TRUE(under->UnderWater);
  EXPECT_EQ(heat->got, std::vector<std::string>{"GetinWater"});

  cam->transform()->SetPosition({0, 10, 0});
  car->transform()->SetPosition({20, 0, 0});
  Seconds(0.2f);
  EXPECT_FALSE(under->UnderWater);
  EXPECT_EQ(heat->got, (std::vector<std::string>{"GetinWater", "GetoutWater"}));
}

TEST_F(EnvWorld, TyresComeCleanWhileTheVehicleStaysInWater) {
  Zone("River", "Water", {0, 0, 0}, {10, 4, 10})->AddComponent<WaterTrigger>();
  Make("GUIEngine")->AddComponent<MessageLog>();
  GameObject* car = Probe("Truck", "Player", {20, 0, 0});
  auto* controller = car->AddComponent<TolvaCarControllerV2>();
  auto* tyre = Make("Tyre", {}, car)->AddComponent<MeshRenderer>();
  controller->myWheelMat = {tyre};
  tyre->material()->SetFloat("_Blend", 0.8f);
  Seconds(0.2f);
  EXPECT_EQ(tyre->material()->GetFloat("_Blend"), 0.8f);
  car->transform()->SetPosition({0, 0, 0});
  Seconds(0.2f);
  EXPECT_EQ(tyre->material()->GetFloat("_Blend"), 0.0f);
}

// The surface zone's own height is the water's; the vehicle drives through it.
class SurfaceZone : public EnvWorld {
 protected:
  GameObject* zone = Zone("Surface", "Untagged", {0, -0.4f, 0}, {40, 4, 40});
  GameObject* foam = Make("Foam", {3, 3, 3});
  GameObject* splash = Make("Splash", {3, 3, 3});
  GameObject* car = Make("Truck", {30, 0.5f, 0});
  Rigidbody* body = nullptr;

  SurfaceZone() {
    auto* w = zone->AddComponent<WaterInParticle>();
    w->MyFoam = foam->transform();
    w->MySplash = splash->transform();
    foam->AddComponent<ParticleSystem>();
    car->tag = "Player";
    car->AddComponent<BoxCollider>();
    body = car->AddComponent<Rigidbody>();
    // No ground is made here, so gravity would pull the truck off its height of 0.5. The body
    // stays non-kinematic so that it can be given a velocity.
    body->useGravity = false;
    car->transform()->SetEulerAngles({0, 90, 0});  // facing +X
  }
};

TEST_F(SurfaceZone, AtRestTheFoamSitsUnderTheVehicleAndTheSplashFiveMetresAhead) {
  Seconds(0.1f);
  EXPECT_FALSE(foam->activeSelf()) << "parked out of the water";
  car->transform()->SetPosition({2, 0.5f, 1});
  Seconds(0.2f);
  EXPECT_TRUE(foam->activeSelf());
  // The foam takes x and z from the truck but its height from the zone: -0.4, not 0.5.
  EXPECT_NEAR(Vector3::Distance(foam->transform()->position(), {2, -0.4f, 1}), 0, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(splash->transform()->position(), {7, -0.4f, 1}), 0, 1e-3f);
  EXPECT_EQ(splash->transform()->parent(), car->transform());

  body->SetVelocity({4, 0, 0});  // the wave runs ahead by the speed
  Seconds(0.05f);
  // The truck drifts about 0.2 m in these 0.05 s, so the expected point is measured from where it
  // is now and not from x = 2.
  Vector3 c = car->transform()->position();
  EXPECT_NEAR(foam->transform()->position().x, c.x + 4, 0.05f);

  // Stopped first so that it does not coast on. x = 60 is far beyond the zone's edge at 20, and
  // leaving must undo what the entry did to both effects.
  body->SetVelocity({});
  car->transform()->SetPosition({60, 0.5f, 0});
  Seconds(0.1f);
  EXPECT_EQ(foam->transform()->position(), Vector3::zero());
  EXPECT_EQ(splash->transform()->position(), Vector3::zero());
  EXPECT_EQ(splash->transform()->parent(), nullptr);
  EXPECT_FALSE(splash->activeSelf());
}

// A log dropped into water stops sinking and keeps its height; out of every water volume it falls.
TEST_F(EnvWorld, ALogFloatsInWaterAndFallsAgainOnceOutOfEveryVolume) {
  // The lake spans x from -10 to 10 and the inlet from 4 to 12, so the log at x = 8 starts inside
  // both, at a height of 1.5 under a surface at 2.
  Zone("Lake", "Water", {0, 0, 0}, {20, 4, 20});
  Zone("Inlet", "Water", {8, 0, 0}, {8, 4, 8});  // overlaps the lake's east end
  GameObject* log = Body("Log", {8, 1.5f, 0});
  log->AddComponent<SwimmableObjects>();
  auto* body = log->GetComponent<Rigidbody>();
  Seconds(2);
  float y = log->transform()->position().y;
  EXPECT_GT(y, 0.0f) << "it stopped inside the water";
  Seconds(2);
  EXPECT_NEAR(log->transform()->position().y, y, 0.02f);
  EXPECT_FALSE(body->useGravity);

  // Out of the inlet but still in the lake: it keeps floating.
  body->MovePosition({0, y, 0});
  // At x = 0 the log has made one exit while one volume still holds it, so ending the floating
  // state at the first exit would turn gravity on here.
  Seconds(1);
  EXPECT_FALSE(body->useGravity);
  EXPECT_NEAR(log->transform()->position().y, y, 0.05f);

  body->MovePosition({40, y, 0});
  Seconds(1);
  EXPECT_TRUE(body->useGravity);
  EXPECT_LT(log->transform()->position().y, y - 1);
}

TEST_F(EnvWorld, DestroyNowTakesAFloatingBoxAwayThreeSecondsLaterAndLeavesOthers) {
  GameObject* crate = Body("Crate", {0, 0, 0});
  crate->AddComponent<SwimmableObjects>();
  GameObject* ball = Make("Ball");
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  ball->AddComponent<SwimmableObjects>();
  // A Ref turns false once its object is destroyed, so it can still be tested when the raw pointer
  // must no longer be used.
  Ref<GameObject> crateRef(crate), ballRef(ball);
  crate->SendMessage("DestroyNow");
  ball->SendMessage("DestroyNow");
  Seconds(0.1f);
  EXPECT_EQ(crate->GetComponent<BoxCollider>(), nullptr) << "the collider goes at once";
  // The crate must still exist 2.8 s after the message and be gone at 3.2 s, which brackets the
  // three seconds without depending on the exact frame.
  Seconds(2.7f);
  EXPECT_TRUE(crateRef);
  Seconds(0.4f);
  EXPECT_FALSE(crateRef);
  EXPECT_TRUE(ballRef) << "without a box collider nothing happens";
}

// The volume runs along z from -20 to 20 and the current flows towards +z, so the spawn point at z
// = -15 is near the upstream end.
class River : public EnvWorld {
 protected:
  GameObject* zone = Zone("River", "Untagged", {0, 0, 0}, {10, 4, 40});
  RiverScript* river = zone->AddComponent<RiverScript>();
  GameObject* spawn = Make("BP", {0, 1, -15});
  GameObject* marker = Make("nehirci");

  River() {
    river->force = 20000;  // N per second of frame time
    river->BP = spawn->transform();
    river->nehirci = marker->transform();
  }
  static GameObject* Floating(const std::string& name, Vector3 at) {
    GameObject* o = Body(name, at);
    o->GetComponent<Rigidbody>()->useGravity = false;
    return o;
  }
};

TEST_F(River, TheCurrentCarriesLooseBodiesDownstreamButNeverTheVehicle) {
  GameObject* log = Floating("Log", {2, 0, 0});
  GameObject* car = Floating("Truck", {-2, 0, 0});
  car->tag = "Player";
  // The large mass does not hide a push: 20000 times a 1/60 s frame is about 333 N, which over two
  // seconds would shift 3000 kg by some 0.2 m, far over the tolerance.
  car->GetComponent<Rigidbody>()->mass = 3000;
  // A collider below the vehicle's body that is not tagged itself is still the vehicle.
  GameObject* wheel = Make("Wheel", {0, -0.5f, 1}, car);
  auto* wheelTrigger = wheel->AddComponent<SphereCollider>();
  wheelTrigger->isTrigger = true;
  Seconds(2);
  EXPECT_GT(log->transform()->position().z, 0.5f);
  EXPECT_NEAR(car->transform()->position().z, 0, 1e-4f);
  EXPECT_NEAR(car->GetComponent<Rigidbody>()->velocity().Magnitude(), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(marker->transform()->position(), car->transform()->position()), 0, 1e-4f);
}

TEST_F(River, LogsComeEveryTenSecondsFromTheVehiclesFirstEntry) {
  auto rocks = [] {
    int n = 0;
    for (GameObject* r : Engine::current().roots()) n += r->name == "Rock(Clone)";
    return n;
  };
  river->Trunk = TemplateRef{"Rock"};  // any shipped template stands for the log
  // Longer than the ten-second interval, so a timer that started with the scene would have made a
  // log by now.
  Seconds(12);
  EXPECT_EQ(rocks(), 0) << "nothing before the vehicle comes";
  GameObject* car = Floating("Truck", {0, 0, 30});
  car->tag = "Player";
  Seconds(0.5f);
  car->GetComponent<Rigidbody>()->MovePosition({0, 0, 0});
  Seconds(0.5f);
  car->GetComponent<Rigidbody>()->MovePosition({0, 0, 30});
  EXPECT_EQ(rocks(), 1);
  Seconds(8.5f);  // 9 s after the first log
  EXPECT_EQ(rocks(), 1);
  Seconds(1.5f);
  EXPECT_EQ(rocks(), 2) << "the river keeps going after the vehicle left";
  // The newest root comes last, so this is the second log, about half a second old; the tolerance
  // leaves room for its movement since then.
  EXPECT_NEAR(Vector3::Distance(Engine::current().roots().back()->transform()->position(), {0, 1, -15}), 0,
              0.5f);
}

}  // namespace
