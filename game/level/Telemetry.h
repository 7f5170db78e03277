#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

// Writes the active vehicle's state every `interval` seconds of game time, one line each, for reading
// a headless drive: time, vehicle, speed (speed units), gear, engine rpm, drive mode, the body's up
// vector and its position. The first line names the columns.
class Telemetry : public engine::EngineSystem {
 public:
  // Null with a reason when the file cannot be written.
  static std::unique_ptr<Telemetry> Open(const std::string& path, std::string* error, float interval = 0.5f);
  ~Telemetry() override;
  void EndFrame() override;

 private:
  explicit Telemetry(std::FILE* file, float interval) : file_(file), interval_(interval) {}
  std::FILE* file_;
  float interval_;
  double next_ = 0;
};
