/*
 * Stores a challenge run's poses as a text file and plays them back on a ghost object. Save and
 * Load share one format: a header line, one line per pose and an end mark. SaveInBackground queues
 * writes on detached threads through one shared ticket counter, and WaitForWrites blocks until
 * that queue is empty. During play, Update turns the ghost's clock into a pose through PoseAt.
 */
#include "game/missions/ChallengeGhost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Store.h"

using namespace engine;

namespace ghost {

namespace {
constexpr const char* kMagic = "offroad-ghost";
constexpr int kVersion = 1;

std::string Serialise(const Run& run) {
  std::ostringstream out;
  // Nine significant digits are enough to read a float back unchanged.
  out.precision(9);
  out << kMagic << ' ' << kVersion << ' ' << run.key << ' ' << run.time << ' ' << run.poses.size() << '\n';
  for (const Pose& p : run.poses)
    out << p.position.x << ' ' << p.position.y << ' ' << p.position.z << ' ' << p.rotation.x << ' '
        << p.rotation.y << ' ' << p.rotation.z << ' ' << p.rotation.w << '\n';
  // Lets Load notice a file that was cut off after a complete pose line.
  out << "end\n";
  return out.str();
}

bool Finite(float v) { return std::isfinite(v); }
}  // namespace

std::string PathFor(const std::string& key) {
  const std::string& store = Prefs::Current().path();
  // A store without a file has no folder to put ghosts beside; callers take the empty path as "no
  // ghost file".
  if (store.empty()) return {};
  return (std::filesystem::path(store).parent_path() / "ghosts" / (key + ".ghost")).string();
}

// Writes a temporary file beside the target and renames it over the target only once it is
// complete, so a failed write leaves the previous ghost in place.
bool Save(const std::string& path, const Run& run) {
  std::error_code ec;
  std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), ec);
  // A kill leaves at most a temporary file; the next write of this ghost clears it first.
  std::string tmp = path + ".tmp";
  std::filesystem::remove(tmp, ec);
  std::string bytes = Serialise(run);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a power cut could leave the new name on an
  // incomplete file.
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    Log::Error("ghost: ", path, ": could not be written");
    std::filesystem::remove(tmp, ec);
  }
  return ok;
}

// Fills *out only after the whole file has passed its checks; on failure the caller's run is
// untouched.
bool Load(const std::string& path, const std::string& key, Run* out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  auto bad = [&](const std::string& why) {
    Log::Warning("ghost: ", path, ": ", why, "; ignored");
    return false;
  };
  auto size = std::filesystem::file_size(path, ec);
  // A pose is seven numbers of at most 15 characters, each with a separator, so 112 bytes fit in
  // the 120 allowed.
  if (ec || size > kMaxSamples * 120 + 200) return bad("too large or unreadable");
  std::ifstream in(path);
  std::string magic, fileKey;
  int version = 0;
  Run run;
  size_t count = 0;
  // Fields are split at white space, so a key must not contain any.
  if (!(in >> magic >> version >> fileKey >> run.time >> count) || magic != kMagic) return bad("not a ghost");
  if (version != kVersion) return bad("version " + std::to_string(version));
  if (fileKey != key) return bad("belongs to " + fileKey);
  // The count is checked before the resize, so a damaged header cannot ask for a huge allocation.
  if (!Finite(run.time) || run.time <= 0 || count == 0 || count > kMaxSamples) return bad("damaged header");
  run.key = fileKey;
  run.poses.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Pose& p = run.poses[i];
    if (!(in >> p.position.x >> p.position.y >> p.position.z >> p.rotation.x >> p.rotation.y >>
          p.rotation.z >> p.rotation.w))
      return bad("cut short at pose " + std::to_string(i));
    for (float v :
         {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
      if (!Finite(v)) return bad("pose " + std::to_string(i) + " is not a number");
  }
  std::string end;
  if (!(in >> end) || end != "end") return bad("cut short");
  *out = std::move(run);
  return true;
}

namespace {
// Background saves run one at a time in the order they were asked for, so two quick finishes never
// share a temporary file and the later (better) run is the one that stays.
// Never destroyed: a save still running when the program ends must not meet a destroyed lock.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  // nextTicket is the next number to hand out, serving the one whose turn it is; when they are
  // equal, no save is pending.
  uint64_t nextTicket = 0, serving = 0;
};
Pending& pending() {
  static Pending* p = new Pending;
  return *p;
}
}  // namespace

void SaveInBackground(std::string path, Run run) {
  Pending& q = pending();
  uint64_t ticket;
  {
    std::lock_guard lock(q.mutex);
    // Taken on the caller's thread, so the order of calls decides the order of writes, whichever
    // thread starts first.
    ticket = q.nextTicket++;
  }
  std::thread([&q, ticket, path = std::move(path), run = std::move(run)] {
    {
      std::unique_lock lock(q.mutex);
      q.done.wait(lock, [&q, ticket] { return q.serving == ticket; });
    }
    // Runs without the lock, so new saves can be queued meanwhile. The turn passes on even if this
    // save fails; otherwise later saves and WaitForWrites would wait forever.
    Save(path, run);
    std::lock_guard lock(q.mutex);
    ++q.serving;
    q.done.notify_all();
  }).detach();
}

void WaitForWrites() {
  Pending& q = pending();
  std::unique_lock lock(q.mutex);
  // With nextTicket 3 and serving 1, saves 1 and 2 must still finish.
  q.done.wait(lock, [&q] { return q.serving == q.nextTicket; });
}

Pose PoseAt(const Run& run, float t) {
  if (run.poses.empty()) return {};
  float f = std::max(0.0f, t) * kSampleRate;
  size_t i = static_cast<size_t>(f);
  // Past the last pair the final pose is held, which also keeps the read of i + 1 in range.
  if (i + 1 >= run.poses.size()) return run.poses.back();
  // At f = 12.25 the result lies a quarter of the way from pose 12 to pose 13.
  float k = f - static_cast<float>(i);
  const Pose& a = run.poses[i];
  const Pose& b = run.poses[i + 1];
  return {Vector3::Lerp(a.position, b.position, k), Quaternion::Slerp(a.rotation, b.rotation, k)};
}

}  // namespace ghost

void ChallengeGhost::Update() {
  clock += Time::deltaTime();
  ghost::Pose p = ghost::PoseAt(run, clock);
  transform()->SetPositionAndRotation(p.position, p.rotation);
  // The ghost disappears once its recorded time has passed.
  if (clock > run.time) gameObject()->SetActive(false);
}
