/*
 * Logs the player's vehicle to a text file at a fixed spacing of game time. Open is the only way
 * to make one, and it does so only once the file is open, so the destructor always has a file to
 * close.
 */
#include "game/level/Telemetry.h"

#include <cerrno>
#include <cstring>

#include "game/vehicle/TolvaCarControllerV2.h"

using namespace engine;

std::unique_ptr<Telemetry> Telemetry::Open(const std::string& path, std::string* error, float interval) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    *error = "cannot write telemetry to " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::fputs("time vehicle speed gear rpm mode upX upY upZ x y z\n", f);
  return std::unique_ptr<Telemetry>(new Telemetry(f, interval));
}

Telemetry::~Telemetry() { std::fclose(file_); }

void Telemetry::EndFrame() {
  double now = Time::time();
  // The small tolerance absorbs rounding in the clock.
  if (now + 1e-6 < next_) return;
  // Steps from the due time, not from now: at 0.5 s spacing, a line written at 0.51 is followed by
  // one due at 1.0. The slot is used up even without a vehicle.
  next_ += interval_;
  TolvaCarControllerV2* car = TolvaCarControllerV2::OfPlayer();
  if (!car) return;
  GameObject* player = car->gameObject();
  const char* mode = car->reversing ? "Reverse" : car->rwd ? "High" : "Normal";
  Vector3 up = player->transform()->up(), p = player->transform()->position();
  std::fprintf(file_, "%.2f %s %.2f %d %.0f %s %.3f %.3f %.3f %.2f %.2f %.2f\n", now, player->name.c_str(),
               car->speed, car->currentGear, car->EngineRPM, mode, up.x, up.y, up.z, p.x, p.y, p.z);
  // Flushed per line, so a run that ends abruptly keeps the lines written so far.
  std::fflush(file_);
}
