// Input scripts (`--input`): any text parsed, then played over a run of frames. Every record the script
// produces must survive the replay format, which is how a recorded run stores it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/input/InputRecord.h"
#include "engine/input/ScriptSource.h"
#include "fuzz/FuzzFiles.h"

namespace {

void CheckRoundTrip(const engine::InputRecord& record) {
  std::string text = engine::FormatRecord(record);
  engine::InputRecord back;
  std::string error;
  if (!engine::ParseRecord(text, &back, &error)) fuzz::Broken("a written record reads back as " + error);
  if (engine::FormatRecord(back) != text) fuzz::Broken("a record reads back different: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = engine::ScriptSource::Parse(text, "fuzz.input", &error);
  if (!script) {
    if (error.empty()) fuzz::Broken("a refused script without a message");
    fuzz::Refused(error);
    return 0;
  }
  // Four seconds at 1/30 s, then whatever lies further out in one frame, then one more for its taps.
  for (int frame = 0; frame <= 120; ++frame) CheckRoundTrip(script->Next(frame / 30.0));
  CheckRoundTrip(script->Next(std::numeric_limits<double>::max()));
  CheckRoundTrip(script->Next(std::numeric_limits<double>::max()));
  if (!script->finished()) fuzz::Broken("events left after the end of time");
  fuzz::Accepted("played");
  return 0;
}
