/*
 * Checks how memory and core count pick a quality level, and how a first start turns that level
 * into stored settings. A start is played by a scoped Engine that runs a frame after a FakeDevice
 * and a store are in place; results are read back through the preference keys and QualitySettings.
 * Device and store are process-wide, so the tests that start an engine reset both when they
 * finish. The last test uses a store on disk and counts the commits in its SQLite write-ahead log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Store.h"
#include "game/common/GameKeys.h"
#include "game/flow/Quality.h"
#include "game/flow/SelectStateAndCar.h"

using namespace engine;

namespace {

TEST(Quality, DeviceClassesAreStrict) {
  // Limits are exclusive: 4001 MB with one core gets 3, but 4000 MB with eight gets 2. At 1500 MB
  // the cores decide, four giving 1 and two giving 0, while 1000 MB stays at 0 even with eight.
  const struct {
    float mb;
    int cores, level;
  } cases[] = {{4001, 1, 3}, {4000, 8, 2}, {3500, 2, 2}, {3000, 8, 1}, {2001, 1, 1},
               {1500, 2, 0}, {1500, 4, 1}, {1000, 8, 0}, {0, 8, 0}};
  for (auto& c : cases) EXPECT_EQ(Quality::DeviceClass(c.mb, c.cores), c.level) << c.mb << " MB, " << c.cores;
}

TEST(Quality, FirstRunWritesDefaultsOnceAndLaterRunsKeepThePlayersSettings) {
  Application::ResetForTests();
  Prefs::Install(nullptr);
  auto device = std::make_unique<FakeDevice>();
  device->memoryMB = 3000;
  device->graphicsMB = 500;  // 3500 in all: class 2
  Application::SetDevice(std::move(device));
  {
    Engine engine;
    // Set off its normal value so that the check after the frame proves the start restores it.
    Time::SetTimeScale(0.5f);
    GameObject::Create("Q")->AddComponent<Quality>();
    engine.Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  }
  EXPECT_EQ(keys::Quality.Get(), 2);
  EXPECT_EQ(keys::QualityMax.Get(), 2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(keys::Audio.Get(), 1);
  EXPECT_EQ(keys::Vibration.Get(), 1);
  EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 2.0f);
  EXPECT_EQ(keys::SteerMethod.Get(), 1);
  EXPECT_TRUE(keys::LastShow.Exists());

  // Both values differ from the defaults of 1 and 2.0, so a second start that wrote the defaults
  // again would show.
  keys::Audio.Set(0);
  keys::Sensitivity.Set(0.5f);
  {
    Engine engine;
    GameObject::Create("Q")->AddComponent<Quality>();
    engine.Frame(1.0 / 60);
  }
  EXPECT_EQ(keys::Audio.Get(), 0);
  EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 0.5f);
  Prefs::Install(nullptr);
  Application::ResetForTests();
}

// A start straight into a level (`--scene Forest` on an empty store) is a first start like any other:
// the level's set-up writes the defaults before its vehicle reads them, and keeps a setting already stored.
TEST(Quality, ALevelThatStartsTheGameWritesTheFirstRun) {
  struct Case {
    const char* what;
    int storedSteer;  // -1: none
    int steer;
  };
  for (const Case& c : {Case{"empty store", -1, 1}, Case{"steering already chosen", 2, 2}}) {
    SCOPED_TRACE(c.what);
    Application::ResetForTests();
    Prefs::Install(nullptr);
    auto device = std::make_unique<FakeDevice>();
    device->memoryMB = 3500;  // class 2
    Application::SetDevice(std::move(device));
    // Begins away from the expected 2, so a level left by an earlier case cannot pass for one
    // applied here.
    QualitySettings::SetQualityLevel(0);
    if (c.storedSteer >= 0) keys::SteerMethod.Set(c.storedSteer);
    {
      Engine engine;
      // No Quality component is added here: the defaults must come from the level's own set-up.
      auto* setup = GameObject::Create("GameCanvas")->AddComponent<SelectStateAndCar>();
      setup->States = GameObject::Create("States")->transform();
      setup->vehicles = GameObject::Create("Vehicles")->transform();
      engine.Frame(1.0 / 60);
    }
    EXPECT_EQ(keys::Quality.Get(), 2);
    EXPECT_EQ(keys::QualityMax.Get(), 2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(keys::Audio.Get(), 1);
    EXPECT_EQ(keys::Vibration.Get(), 1);
    EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 2.0f);
    EXPECT_EQ(keys::SteerMethod.Get(), c.steer);
  }
  Prefs::Install(nullptr);
  Application::ResetForTests();
}

// Needs four bytes from at onwards; 00 00 10 00 gives 4096. The cast stops a byte of 0x80 or more
// from being sign-extended over the higher bytes.
std::uint32_t BigEndian(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Transactions the store's WAL holds: frames of the current WAL generation that end a commit.
int CommitsInWal(const std::string& walPath) {
  std::ifstream in(walPath, std::ios::binary);
  const std::string wal{std::istreambuf_iterator<char>(in), {}};
  // A missing file reads as empty and also counts as no commits.
  if (wal.size() < 32) return 0;
  const std::uint32_t pageSize = BigEndian(wal, 8), salt1 = BigEndian(wal, 16), salt2 = BigEndian(wal, 20);
  int commits = 0;
  // A frame is a 24-byte header and one page: with 4096-byte pages they start at 32, 4152, 8272. A
  // cut-off last frame is not counted.
  for (size_t frame = 32; frame + 24 + pageSize <= wal.size(); frame += 24 + pageSize) {
    // SQLite reuses the log from its start under new salts, so the first mismatch marks leftovers
    // of an older generation.
    if (BigEndian(wal, frame + 8) != salt1 || BigEndian(wal, frame + 12) != salt2) break;
    // This field is nonzero only in a transaction's last frame, so a commit of three pages adds 1.
    commits += BigEndian(wal, frame + 4) != 0;
  }
  return commits;
}

// "Quality" marks the first run as done, so a start killed after it reached the file but before the other
// defaults did would never write them: they all go in one transaction, beside the progress already there.
TEST(Quality, FirstRunWritesItsSettingsInOneTransactionAndKeepsEarlierProgress) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/first_run_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/progress.db";
  Application::ResetForTests();
  auto device = std::make_unique<FakeDevice>();
  device->memoryMB = 1500;
  device->processors = 4;  // class 1
  Application::SetDevice(std::move(device));
  Prefs::Install(Store::Open(path));
  ASSERT_TRUE(keys::LastFinished.Set(43));
  ASSERT_TRUE(Prefs::SetFloat(keys::ChallangeKey(3, 1), 87.5f));
  // Taken after the progress writes, so their commits stay out of the difference.
  const int before = CommitsInWal(path + "-wal");
  {
    Engine engine;
    GameObject::Create("Q")->AddComponent<Quality>();
    engine.Frame(1.0 / 60);
  }
  EXPECT_EQ(CommitsInWal(path + "-wal") - before, 1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);

  // Reopened so the values are read from the file. The log is counted before this, since SQLite
  // may remove it when the last connection closes.
  Prefs::Install(Store::Open(path));
  EXPECT_EQ(keys::Quality.Get(), 1);
  EXPECT_EQ(keys::QualityMax.Get(), 1);
  EXPECT_EQ(keys::Audio.Get(), 1);
  EXPECT_EQ(keys::Vibration.Get(), 1);
  EXPECT_FLOAT_EQ(keys::Sensitivity.Get(), 2.0f);
  EXPECT_EQ(keys::SteerMethod.Get(), 1);
  EXPECT_TRUE(keys::LastShow.Exists());
  EXPECT_EQ(keys::LastFinished.Get(), 43);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::ChallangeKey(3, 1)), 87.5f);
  Prefs::Install(nullptr);
  Application::ResetForTests();
  std::filesystem::remove_all(pattern);
}

}  // namespace
