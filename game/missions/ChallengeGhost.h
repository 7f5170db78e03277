#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// The best run of a challenge, kept as the vehicle's poses sampled at a fixed rate, and its replay as a
// translucent vehicle on the next attempt. One file per challenge key in a "ghosts" folder next to the
// store; a store without a file (a replay, a test) keeps no ghost, so a run never depends on an older one.
namespace ghost {

inline constexpr float kSampleRate = 10.0f;   // poses per second of game time
inline constexpr size_t kMaxSamples = 36000;  // an hour: a bigger file is refused unread

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

struct Run {
  std::string key;          // the challenge key it belongs to ("Challange31")
  float time = 0;           // finishing time in seconds
  std::vector<Pose> poses;  // at 0, 1/kSampleRate, 2/kSampleRate ... seconds
};

// The ghost file of a key, or empty when the store has no file.
std::string PathFor(const std::string& key);

// Writes to a temporary file beside `path`, flushes it to the disk and renames it over `path`, so a
// kill at any moment leaves the old ghost or the new one, never a mix. False (and logged) on failure.
bool Save(const std::string& path, const Run& run);
// The run in `path` if it is a sound ghost of `key`; otherwise false, and a damaged or foreign file is
// logged with its name and what is wrong (a missing file is not).
bool Load(const std::string& path, const std::string& key, Run* out);

// The pose at `t` seconds, between the two samples around it; the last pose after the end.
Pose PoseAt(const Run& run, float t);

// Save on a thread of its own, so the finishing frame never waits for the disk.
void SaveInBackground(std::string path, Run run);
// Every background save has ended (tests, and the end of the run).
void WaitForWrites();

}  // namespace ghost

// Moves its object along a kept run, from the level's start, and hides it once the run is over.
class ChallengeGhost : public engine::Component {
 public:
  ghost::Run run;
  float clock = 0;

  void Update() override;
};
