// The wheel models on the ground: where each sits, how fast it spins and the drag of mud.
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/render/Terrain.h"
#include "game/common/VehicleHooks.h"
#include "game/vehicle/TerrainSurface.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {
// Stands in for the wheel effects: the mud flag is all the vehicle writes.
class MudFlag : public Component, public WheelMudHook {
 public:
  static void Describe(TypeBuilder<MudFlag>& t) { ENGINE_FIELDS(t, inMud); }
};
}  // namespace

// Flat terrain in three strips along x: all mud west of -250, half mud and half dirt to 0, dirt east.
class WheelVisuals : public VehicleWorld {
 protected:
  WheelVisuals() { MudAndDirt({-500, 0, -500}, {{1, 0}, {0.5f, 0.5f}, {0, 1}, {0, 1}}); }

  struct Wheel {
    WheelCollider* collider;
    Transform* model;
    float* rotator;
    float* drag;
  };
  std::vector<Wheel> Wheels(TolvaCarControllerV2* c) {
    return {{c->FrontLeftWheelCollider.get(), c->FrontLeftWheelTransform.get(), &c->FLRotator, &c->FLD},
            {c->FrontRightWheelCollider.get(), c->FrontRightWheelTransform.get(), &c->FRRotator, &c->FRD},
            {c->RearLeftWheelCollider.get(), c->RearLeftWheelTransform.get(), &c->RLRotator, &c->RLD},
            {c->RearRightWheelCollider.get(), c->RearRightWheelTransform.get(), &c->RRRotator, &c->RRD}};
  }
  // How far below the physics wheel's centre the model sits, along the wheel's up.
  static float Sink(const Wheel& w) {
    Vector3 centre;
    w.collider->GetWorldPose(&centre, nullptr);
    return Vector3::Dot(centre - w.model->position(), w.collider->transform()->up());
  }
};

TEST_F(WheelVisuals, TerrainSurfaceReadsTheLayersUnderAPoint) {
  struct Case {
    Vector3 at;
    std::vector<float> mix;
    int main;
  } cases[] = {{{-400, 0, 0}, {1, 0}, 0},
               {{-100, 0, 0}, {0.5f, 0.5f}, 0},  // a tie goes to the first layer
               {{100, 0, 0}, {0, 1}, 1},
               {{900, 0, 0}, {0, 1}, 1}};  // past the edge: the border cell
  for (const Case& c : cases) {
    EXPECT_EQ(TerrainSurface::GetTextureMix(c.at), c.mix) << c.at.x;
    EXPECT_EQ(TerrainSurface::GetMainTexture(c.at), c.main) << c.at.x;
  }
}

// Mud counts above half the ground's weight: there the models sink 0.2, spin faster (front 10, the
// driven rear 20 while pushed, else 6) and each wheel drags 0.45, four adding 1.8 to the body.
TEST_F(WheelVisuals, WheelsInMudSinkSpinFasterAndDrag) {
  struct Case {
    const char* ground;
    float x;
    bool mud;
  } cases[] = {{"mud", -400, true}, {"half mud", -100, false}, {"dirt", 100, false}};
  for (const Case& c : cases) {
    TolvaCarControllerV2* car = Spawn("Jeep", {c.x, 0.6f, 0});
    ASSERT_NE(car, nullptr);
    std::vector<Wheel> wheels = Wheels(car);
    // The templates' wheel models carry the wheel effects; a bare model gets a flag of its own.
    std::vector<WheelMudHook*> flags;
    for (const Wheel& w : wheels) {
      auto* hook = w.model->gameObject()->GetComponent<WheelMudHook>();
      flags.push_back(hook ? hook : w.model->gameObject()->AddComponent<MudFlag>());
    }
    axes.vertical = 1;
    Seconds(1.5f);
    // Wheels spinning in mud shift up often, and a gear change cuts the drive: wait for it to push.
    for (int f = 0; f < 120 && !(car->RearLeftWheelCollider->motorTorque > 0); ++f) engine.RunFrames(1);
    ASSERT_GT(car->RearLeftWheelCollider->motorTorque, 0) << c.ground;
    float dragNow = car->body()->drag;
    for (size_t i = 0; i < wheels.size(); ++i) {
      const Wheel& w = wheels[i];
      bool front = i < 2;
      EXPECT_NEAR(Sink(w), c.mud ? 0.2f : 0.0f, 1e-3f) << c.ground << " wheel " << i;
      EXPECT_FLOAT_EQ(*w.rotator, !c.mud ? 6 : (front ? 10 : 20)) << c.ground << " wheel " << i;
      EXPECT_FLOAT_EQ(*w.drag, c.mud ? 0.45f : 0) << c.ground << " wheel " << i;
      EXPECT_EQ(flags[i]->inMud, c.mud) << c.ground << " wheel " << i;
    }
    // The body's drag is the acceleration's share, the base drag and the four wheels' mud.
    float base = car->DragVal + Mathf::Clamp01(car->acceleration / 50);
    EXPECT_NEAR(dragNow, base + (c.mud ? 1.8f : 0), 1e-4f) << c.ground;
    // Off the accelerator the rear wheels spin at the plain rate, and mud still drags.
    axes.vertical = 0;
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(car->RLRotator, 6) << c.ground;
    EXPECT_FLOAT_EQ(car->FLRotator, c.mud ? 10 : 6) << c.ground;
    EXPECT_FLOAT_EQ(car->RLD, c.mud ? 0.45f : 0) << c.ground;
    Destroy(car->gameObject());
    engine.RunFrames(1);
  }
}

TEST_F(WheelVisuals, AWheelInTheAirHangsAndOneOnAVehicleStaysPut) {
  // In the air the models hang at full travel under the body and keep their last mud state.
  TolvaCarControllerV2* car = Spawn("Jeep", {100, 5, 0});
  ASSERT_NE(car, nullptr);
  engine.RunFrames(3);
  for (const Wheel& w : Wheels(car)) {
    ASSERT_FALSE(w.collider->isGrounded());
    Vector3 mount = w.collider->transform()->TransformPoint(w.collider->center);
    EXPECT_NEAR(Vector3::Distance(w.model->position(), mount), w.collider->suspensionDistance, 1e-3f);
    EXPECT_FLOAT_EQ(*w.rotator, 0);
  }
  Destroy(car->gameObject());
  // On a body of the "Vehicle" layer the models are not placed: they keep where they were on the body.
  auto* deck = GameObject::Create("Deck");
  deck->layer = LayerMask::kVehicle;
  deck->transform()->SetPosition({300, 0.5f, 0});
  deck->AddComponent<BoxCollider>()->size = {20, 1, 20};
  car = Spawn("Jeep", {300, 1.6f, 0});
  ASSERT_NE(car, nullptr);
  Seconds(1);
  ASSERT_TRUE(car->FrontLeftWheelCollider->isGrounded());
  const Vector3 marker{0.123f, 0.456f, 0.789f};
  for (const Wheel& w : Wheels(car)) w.model->SetLocalPosition(marker);
  Seconds(0.5f);
  for (const Wheel& w : Wheels(car)) EXPECT_EQ(w.model->localPosition(), marker);
}
