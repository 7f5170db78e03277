#pragma once
#include <cstdint>

namespace engine {

// Game time advances by the frame time × the time scale; real time does not depend on the scale.
// Both are kept in doubles so long runs do not lose precision.
class Time {
 public:
  static double time() { return inFixedStep_ ? fixedTime_ : time_; }
  static double fixedTime() { return fixedTime_; }
  static double unscaledTime() { return realTime_; }
  static double realtimeSinceStartup() { return realTime_; }
  // Inside a physics step this is the physics step length.
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  // Values at or below zero are refused (a zero step would stall the loop).
  static void SetFixedDeltaTime(float step) {
    if (step > 0.0f) fixedDeltaTime_ = step;
  }
  static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void SetMaximumDeltaTime(float cap) { maximumDeltaTime_ = cap; }
  static int maxStepsPerFrame() { return maxStepsPerFrame_; }
  static void SetMaxStepsPerFrame(int steps) { maxStepsPerFrame_ = steps < 1 ? 1 : steps; }
  static int64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

 private:
  friend class Engine;
  static void Reset();
  static double time_, fixedTime_, realTime_;
  static float deltaTime_, unscaledDeltaTime_, timeScale_, fixedDeltaTime_, maximumDeltaTime_;
  static int maxStepsPerFrame_;
  static int64_t frameCount_;
  static bool inFixedStep_;
};

}  // namespace engine
