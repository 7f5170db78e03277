// Challenge ghost files (the best run kept beside the store): any bytes loaded as the ghost of one key.
// A loaded ghost holds only finite poses within the sample cap and a positive time, every pose it gives
// on replay is finite, and what a save writes of it reads back to the same run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "game/missions/ChallengeGhost.h"

namespace {

constexpr const char* kKey = "Challange31";

bool Finite(const ghost::Pose& p) {
  for (float v :
       {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
    if (!std::isfinite(v)) return false;
  return true;
}

bool Same(const ghost::Run& a, const ghost::Run& b) {
  if (a.key != b.key || a.time != b.time || a.poses.size() != b.poses.size()) return false;
  for (size_t i = 0; i < a.poses.size(); ++i)
    if (!(a.poses[i].position == b.poses[i].position) || a.poses[i].rotation.x != b.poses[i].rotation.x ||
        a.poses[i].rotation.y != b.poses[i].rotation.y || a.poses[i].rotation.z != b.poses[i].rotation.z ||
        a.poses[i].rotation.w != b.poses[i].rotation.w)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  static const fuzz::fs::path input = fuzz::WorkFolder() / "input.ghost";
  static const fuzz::fs::path saved = fuzz::WorkFolder() / "saved.ghost";
  fuzz::WriteFile(input, data, size);
  ghost::Run run;
  if (!ghost::Load(input.string(), kKey, &run)) {
    fuzz::Refused("not a ghost of " + std::string(kKey));
    return 0;
  }
  if (run.key != kKey) fuzz::Broken("a ghost of another key accepted");
  if (!std::isfinite(run.time) || run.time <= 0) fuzz::Broken("a ghost with a time no run can have");
  if (run.poses.empty() || run.poses.size() > ghost::kMaxSamples) fuzz::Broken("a ghost past the sample cap");
  for (const ghost::Pose& p : run.poses)
    if (!Finite(p)) fuzz::Broken("a ghost pose that is not a number");
  // The replay walks the whole run and past its end, between samples too.
  const float end = static_cast<float>(run.poses.size()) / ghost::kSampleRate + 1;
  for (float t : {0.0f, 0.05f, end * 0.5f, end, run.time})
    if (!Finite(ghost::PoseAt(run, t))) fuzz::Broken("a replayed pose that is not a number");
  if (!ghost::Save(saved.string(), run)) fuzz::Broken("a loaded ghost cannot be saved");
  ghost::Run again;
  if (!ghost::Load(saved.string(), kKey, &again)) fuzz::Broken("a saved ghost is refused");
  if (!Same(run, again)) fuzz::Broken("a saved ghost reads back different");
  fuzz::Accepted(std::to_string(run.poses.size()) + " poses");
  return 0;
}
