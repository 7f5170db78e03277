// The towable trailer behind the truck, hitched as a level hitches it: placed with its drawbar's tip on
// the truck's tow point and its joint connected to the truck's body.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/physics/Joints.h"
#include "tests/vehicle/VehicleFixture.h"

using namespace engine;

namespace {

constexpr Vector3 kTowPoint{0, 0.6f, -3.35f};  // behind the truck's bed, in its space
constexpr float kTowSpeed = 20 / 3.6f;         // m/s

struct Bend {
  const char* name;
  float seconds;  // at full lock (the arrow held), from 5 s in
  // Most degrees between the trailer's heading and the truck's: at full lock the truck circles in about
  // 7.4 m, where a trailer 3.5 m from hitch to axle, hitched 1.55 m behind the rear axle, stands at
  // asin(3.5 / 7.4) + atan(1.55 / 7.4), about 40 degrees.
  float articulation;
};

class Towing : public VehicleWorld, public ::testing::WithParamInterface<Bend> {
 protected:
  void SetUp() override {
    truck = Spawn("Truck");
    ASSERT_NE(truck, nullptr);
    trailer = Instantiate(TemplateRef{"Trailer", ContentDir()}, {0, 0.4f, -6.55f}, Quaternion::identity());
    ASSERT_NE(trailer, nullptr);
    hitch = trailer->GetComponent<ConfigurableJoint>();
    ASSERT_NE(hitch, nullptr);
    hitch->connectedBody = truck->GetComponent<Rigidbody>();
    hitch->Reconfigure();
    body = trailer->GetComponent<Rigidbody>();
    for (auto* w : trailer->GetComponentsInChildren<WheelCollider>()) wheels.push_back(w);
    ASSERT_EQ(wheels.size(), 2u);
    Seconds(1);
    restHeight = trailer->transform()->position().y;
  }
  float Gap() {
    return (trailer->transform()->TransformPoint(hitch->anchor) -
            truck->transform()->TransformPoint(kTowPoint))
        .Magnitude();
  }
  // Holds the truck near the towing speed: throttle in proportion to what it lacks.
  void Frame(float steer) {
    Vector3 v = truck->GetComponent<Rigidbody>()->velocity();
    axes.vertical = std::clamp((kTowSpeed - v.Magnitude()) * 0.6f, 0.0f, 1.0f);
    axes.horizontal = steer;
    engine.RunFrames(1);
  }

  TolvaCarControllerV2* truck = nullptr;
  GameObject* trailer = nullptr;
  ConfigurableJoint* hitch = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
  float restHeight = 0;
};

TEST_P(Towing, TheTruckPullsTheTrailerAtTwentyWithTheHitchInPlaceAndNoJitter) {
  EXPECT_LT(Gap(), 0.03f) << "hitched where it was placed";
  EXPECT_NEAR(restHeight, 0.25f, 0.05f) << "the trailer rests as the truck does";
  float gap = 0, angle = 0, sink = 0, jolt = 0, lowest = 1, travelled = 0, rolled = 0;
  Vector3 last = trailer->transform()->position();
  Vector3 lastV = body->velocity();
  for (int i = 0; i < 20 * 60; ++i) {
    // 5 s straight to speed, then round the bend and straight on; articulation is the trailer's
    // heading against the truck's.
    Frame(i >= 5 * 60 && i < (5 + GetParam().seconds) * 60 ? 1 : 0);
    Vector3 at = trailer->transform()->position();
    Vector3 v = body->velocity();
    if (i >= 5 * 60) {
      travelled += (at - last).Magnitude();
      // Jitter shows as the body's vertical velocity flipping from frame to frame.
      jolt = std::max(jolt, std::fabs(v.y - lastV.y));
    }
    last = at, lastV = v;
    if (i < 5 * 60) continue;
    gap = std::max(gap, Gap());
    sink = std::max(sink, restHeight - trailer->transform()->position().y);
    lowest = std::min(lowest, trailer->transform()->up().y);
    angle = std::max(angle, Vector3::Angle(truck->transform()->forward(), trailer->transform()->forward()));
    for (auto* w : wheels) {
      WheelHit hit;
      if (!w->GetGroundHit(&hit)) continue;
      Vector3 centre;
      w->GetWorldPose(&centre, nullptr);
      sink = std::max(sink, -(centre.y - w->radius - hit.point.y));
    }
  }
  for (auto* w : wheels) rolled = std::max(rolled, std::fabs(w->rpm()));
  std::printf(
      "%s: hitch gap %.3f m, articulation up to %.0f deg, sink %.3f m, vertical jolt %.3f m/s a frame, "
      "lowest up %.3f, %.0f m\n",
      GetParam().name, gap, angle, sink, jolt, lowest, travelled);
  EXPECT_LT(gap, 0.05f) << "the hitch stays on the truck's tow point";
  EXPECT_LT(sink, 0.03f) << "neither the trailer nor a wheel sinks";
  EXPECT_LT(jolt, 0.1f) << "the trailer jitters";
  EXPECT_GT(lowest, 0.97f) << "it stays upright";
  EXPECT_NEAR(angle, GetParam().articulation, 5) << "the trailer follows the truck round";
  if (GetParam().seconds < 10) {
    EXPECT_LT(Vector3::Angle(truck->transform()->forward(), trailer->transform()->forward()), 3)
        << "and straightens behind it";
  }
  EXPECT_GT(travelled, 70) << "towed at about 20 km/h for 15 s";
  EXPECT_LT(travelled, 90);
  EXPECT_GT(rolled, 60) << "its wheels roll";
}
INSTANTIATE_TEST_SUITE_P(Roads, Towing,
                         ::testing::Values(Bend{"straight", 0, 0}, Bend{"rightAngle", 2.5f, 40},
                                           Bend{"fullLockCircles", 15, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
