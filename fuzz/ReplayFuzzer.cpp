// Replay files (`--replay`): any bytes loaded from a file. A loaded replay has frame times a run gets
// past, and what the game writes of it reads back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/input/Replay.h"
#include "fuzz/FuzzFiles.h"

namespace {

std::string Saved(const engine::Replay& replay, const fuzz::fs::path& path) {
  std::string error;
  if (!replay.Save(path.string(), &error)) fuzz::Broken("cannot save: " + error);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::fs::path input = fuzz::WorkFolder() / "input.replay";
  static const fuzz::fs::path saved = fuzz::WorkFolder() / "saved.replay";
  fuzz::WriteFile(input, data, size);
  engine::Replay replay;
  std::string error;
  if (!engine::Replay::Load(input.string(), &replay, &error)) {
    if (error.empty()) fuzz::Broken("a refused replay without a message");
    fuzz::Refused(error);
    return 0;
  }
  // A run pushes a state hash for every second of its clock: an unbounded frame time never ends it. No
  // sane recording holds a frame of a day.
  for (const engine::ReplayFrame& f : replay.frames)
    if (!std::isfinite(f.seconds) || f.seconds < 0 || f.seconds > 86400)
      fuzz::Broken("a frame time the run cannot get past: " + (std::ostringstream() << f.seconds).str());
  // The first save may normalise (joined key fields, dropped zeros); from then on the text is fixed.
  std::string once = Saved(replay, saved);
  engine::Replay again;
  if (!engine::Replay::Load(saved.string(), &again, &error))
    fuzz::Broken("a saved replay is refused: " + error);
  if (Saved(again, saved) != once) fuzz::Broken("a saved replay reads back different");
  fuzz::Accepted(std::to_string(replay.frames.size()) + " frames, " + std::to_string(replay.hashes.size()) +
                 " hashes");
  return 0;
}
