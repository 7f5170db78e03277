#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputRecord.h"
#include "engine/input/InputSource.h"

namespace engine {

struct ReplayFrame {
  double seconds = 0;  // the frame time the run passed to the engine
  InputRecord input;
};

// A recorded run: what started it, every frame's input and time, and the state hash at the end of
// each second of the frame clock (hashes[0] is second 1).
//
// File (text, one item a line):
//   offroad-truck-replay 1
//   build <text>
//   scene <text>
//   seed <n>
//   setting <name> <value>        (any number)
//   frame <seconds> <input record>  (one per frame, in order)
//   hash <second> <16 hex digits>
struct Replay {
  std::string build;
  std::string scene;
  uint32_t seed = 0;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<ReplayFrame> frames;
  std::vector<uint64_t> hashes;

  // Empty when there is no such setting.
  std::string Setting(const std::string& name) const;
  bool Save(const std::string& path, std::string* error) const;
  // Refuses a damaged file with "<path>:<line>: <fault>".
  static bool Load(const std::string& path, Replay* replay, std::string* error);
};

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
