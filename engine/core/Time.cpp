/*
 * Holds the engine clock's storage and the starting values that Reset puts back.
 */
#include "engine/core/Time.h"

namespace engine {

double Time::time_ = 0, Time::fixedTime_ = 0, Time::realTime_ = 0;
float Time::deltaTime_ = 0, Time::unscaledDeltaTime_ = 0, Time::timeScale_ = 1, Time::fixedDeltaTime_ = 0.02f,
      Time::maximumDeltaTime_ = 1.0f / 3.0f;
int Time::maxStepsPerFrame_ = 8;
int64_t Time::frameCount_ = 0;
bool Time::inFixedStep_ = false;

// Repeats the initial values above, settings such as the time scale included, so a changed default
// must change in both.
void Time::Reset() {
  time_ = fixedTime_ = realTime_ = 0;
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  fixedDeltaTime_ = 0.02f;
  maximumDeltaTime_ = 1.0f / 3.0f;
  maxStepsPerFrame_ = 8;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace engine
