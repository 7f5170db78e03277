#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/input/InputRecord.h"
#include "engine/input/InputSource.h"

namespace engine {

struct ReplayFrame {
  double seconds = 0;  // the frame time the run passed to the engine
  InputRecord input;
};

// The longest frame a replay holds. Each second of the frame clock costs a state hash, so the bound keeps
// a replay's work in proportion to its length; a recording never holds a longer frame (a stall counts
// as this long).
constexpr double kMaxReplayFrameSeconds = 1.0;

// A saved-progress value as the store holds it.
using StoreValue = std::variant<int, float>;

// A recorded run: what started it, every frame's input and time, and the state hash at the end of
// each second of the frame clock (hashes[0] is second 1).
//
// File (text, one item a line, each ended by a newline):
//   offroad-truck-replay 1
//   build <text>
//   scene <text>
//   seed <n>
//   setting <name> <value>          (any number)
//   store <key> int|float <value>   (any number: the store as the run found it; bytes of the key outside
//                                    printable ASCII, and %, written as %XX)
//   frame <seconds> <input record>  (one per frame, in order; 0 < seconds <= kMaxReplayFrameSeconds)
//   hash <second> <16 hex digits>   (one for each second the frames reach, from 1)
struct Replay {
  std::string build;
  std::string scene;
  uint32_t seed = 0;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<std::pair<std::string, StoreValue>> store;  // ascending keys, no repeats
  std::vector<ReplayFrame> frames;
  std::vector<uint64_t> hashes;

  // Empty when there is no such setting.
  std::string Setting(const std::string& name) const;
  bool Save(const std::string& path, std::string* error) const;
  // Refuses a damaged or cut-short file with "<path>:<line>: <fault>".
  static bool Load(const std::string& path, Replay* replay, std::string* error);
};

// How many state hashes a run of these frames takes: one each time its clock passes a whole second.
size_t SecondsReached(const std::vector<ReplayFrame>& frames);

// The first second (from 1) whose hashes differ, a missing second counting as different; 0 if all agree.
int FirstDifferentSecond(const std::vector<uint64_t>& expected, const std::vector<uint64_t>& actual);

// Plays back the records of a replay; past its end, empty records.
class ReplaySource : public InputSource {
 public:
  explicit ReplaySource(std::vector<ReplayFrame> frames) : frames_(std::move(frames)) {}
  InputRecord Next(double) override {
    return next_ < frames_.size() ? frames_[next_++].input : InputRecord();
  }

 private:
  std::vector<ReplayFrame> frames_;
  size_t next_ = 0;
};

}  // namespace engine
