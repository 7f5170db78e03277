#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class StepCounter : public Component {
 public:
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    seenDelta = Time::deltaTime();
  }
};

struct StepCase {
  double frameSeconds;
  int frames;
  float timeScale;
  float fixedStep;
  int expectedSteps;
  double expectedGameTime;
};

TEST(FrameLoop, FixedStepsFollowScaledTime) {
  const StepCase cases[] = {
      {1.0 / 60, 60, 1.0f, 0.02f, 50, 1.0},                // 60 fps, 50 Hz physics
      {1.0 / 30, 30, 1.0f, 0.02f, 50, 1.0},                // slower frames, same physics rate
      {1.0 / 60, 60, 0.0f, 0.02f, 0, 0.0},                 // paused: no step at all
      {1.0 / 60, 60, 0.5f, 0.02f, 25, 0.5},                // half speed
      {1.0 / 60, 60, 0.0001f, 0.0001f * 0.02f, 50, 1e-4},  // the pause easing's tiny scale
      {1.0 / 60, 60, 1.0f, 0.01f, 100, 1.0},               // a settable step
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " step " << c.fixedStep);
    Engine engine;
    auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
    Time::SetTimeScale(c.timeScale);
    Time::SetFixedDeltaTime(c.fixedStep);
    engine.RunFrames(c.frames, c.frameSeconds);
    EXPECT_NEAR(counter->steps, c.expectedSteps, 1);
    EXPECT_NEAR(Time::time(), c.expectedGameTime, 1e-9 + c.expectedGameTime * 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), c.frames * c.frameSeconds, 1e-9);
    if (c.expectedSteps) {
      EXPECT_FLOAT_EQ(counter->seenDelta, c.fixedStep);
    }
  }
}

TEST(FrameLoop, LongStallIsCappedAndNeverCaughtUp) {
  Engine engine;
  auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
  engine.Frame(1.0 / 60);
  int before = counter->steps;
  engine.Frame(30.0);  // the app was suspended for half a minute
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
  EXPECT_LE(counter->steps - before, Time::maxStepsPerFrame());
  before = counter->steps;
  engine.Frame(1.0 / 60);
  EXPECT_LE(counter->steps - before, 1);  // no backlog
  EXPECT_NEAR(Time::realtimeSinceStartup(), 30.0 + 2.0 / 60, 1e-9);

  Time::SetMaxStepsPerFrame(2);
  before = counter->steps;
  engine.Frame(0.2);
  EXPECT_EQ(counter->steps - before, 2);
}

TEST(FrameLoop, HoursOfFramesKeepExactTime) {
  Engine engine;
  const int frames = 60 * 60 * 60 * 2;  // two hours at 60 fps
  engine.RunFrames(frames, 1.0 / 60);
  EXPECT_NEAR(Time::time(), 7200.0, 1e-6);
  EXPECT_EQ(Time::frameCount(), frames);
  // Adding one frame still moves time by one frame, which a float clock would have lost.
  double t = Time::time();
  engine.Frame(1.0 / 60);
  EXPECT_NEAR(Time::time() - t, 1.0 / 60, 1e-9);
}

TEST(FrameLoop, ZeroOrNegativeStepIsRefused) {
  Engine engine;
  Time::SetFixedDeltaTime(0.0f);
  Time::SetFixedDeltaTime(-1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

}  // namespace
