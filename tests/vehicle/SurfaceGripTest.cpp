// The ground layer under each wheel sets its grip: mud holds less than dirt.
#include <cmath>

#include "engine/render/Terrain.h"
#include "game/vehicle/WheelGround.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

TEST(WheelGround, LayerGripByTexture) {
  struct Case {
    const char* texture;
    float grip;
  } cases[] = {{"textures/terrain/mud.png", 0.5f},
               {"textures/terrain/grass.png", 0.85f},
               {"textures/terrain/dirt.png", 1},
               {"textures/terrain/rock.png", 1},
               {"", 1},
               {"mud", 0.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(wheel_ground::LayerGrip(c.texture), c.grip) << c.texture;
}

// A terrain with mud west of x = 0 and dirt east of it. The jeep runs up to 30 on one side and brakes:
// its wheels read the layer they stand on, and on mud it takes about twice as far to stop.
TEST_F(VehicleWorld, MudUnderTheWheelsLowersTheirGrip) {
  MudAndDirt({-500, 0, -100}, {{1, 0}, {0, 1}});
  struct Case {
    const char* ground;
    float x;
    std::array<float, 4> weights;
    float grip;
  } cases[] = {{"dirt", 50, {0, 1, 0, 0}, 1}, {"mud", -50, {1, 0, 0, 0}, 0.5f}};
  float distance[2];
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    TolvaCarControllerV2* car = Spawn("Jeep", {c.x, 0.4f, 0});
    ASSERT_NE(car, nullptr);
    // The mud's drag comes with the wheel models as they sink in; without them the stop shows the
    // grip alone.
    car->FrontLeftWheelTransform = car->FrontRightWheelTransform = {};
    car->RearLeftWheelTransform = car->RearRightWheelTransform = {};
    axes.vertical = 1;
    for (int f = 0; f < 60 * 20 && car->speed < 30; ++f) engine.RunFrames(1);
    for (WheelCollider* w : car->gameObject()->GetComponentsInChildren<WheelCollider>()) {
      EXPECT_EQ(w->groundLayerWeights, c.weights) << c.ground;
      EXPECT_FLOAT_EQ(w->groundGrip, c.grip) << c.ground;
    }
    Vector3 from = car->transform()->position();
    axes.vertical = -1;
    for (int f = 0; f < 60 * 20 && car->body()->velocity().Magnitude() > 0.05f; ++f) engine.RunFrames(1);
    distance[i] = Vector3::Distance(car->transform()->position(), from);
    axes.vertical = 0;
    Destroy(car->gameObject());
    engine.RunFrames(1);
  }
  EXPECT_GT(distance[1], distance[0] * 1.6f) << distance[0] << " " << distance[1];
}
