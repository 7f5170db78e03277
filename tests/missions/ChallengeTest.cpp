/*
 * Runs a challenge's finisher through whole attempts against a simulated platform and a store on
 * disk, and checks the clock, the counter panel, the best time, the reported score and the ghost
 * of the best run. Attempt() switches off the last finisher and wakes a new one, and DriveFor()
 * moves the car along the approach and into the finish. The tests then read the finisher, the
 * store, the service's reports or the ghost file. A ghost that a finisher writes may still be on
 * its way, so ghost::WaitForWrites() comes before any look at it.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/GameService.h"
#include "engine/platform/SimulatedPlatform.h"
#include "game/common/GameKeys.h"
#include "game/missions/ChallangeFinisher.h"
#include "tests/missions/MissionFixture.h"

using namespace engine;

namespace {

// The challenge's counter panel (inactive until the finisher wakes it) and its finish volume, with a
// store kept in a folder of its own so that the ghosts have a place beside it.
class Challenge : public MissionWorld {
 protected:
  Challenge() {
    // Process id and test name together keep parallel runs out of each other's folder, and a
    // folder left behind by a killed run is emptied first.
    dir = std::filesystem::temp_directory_path() /
          ("challenge-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Prefs::Install(Store::Open((dir / "progress.db").string()));
    GameObject* sayacs = GameObject::Create("Sayacs");
    panel = GameObject::Create("Counter");
    panel->transform()->SetParent(sayacs->transform());
    auto child = [this](const char* name) {
      GameObject* o = GameObject::Create(name);
      o->transform()->SetParent(panel->transform());
      return o;
    };
    text = child("FilText")->AddComponent<Text>();
    ring1 = child("Rotate1")->AddComponent<RawImage>();
    ring2 = child("Rotate2")->AddComponent<RawImage>();
    gauge = child("FillerT")->AddComponent<Image>();
    panel->SetActive(false);
  }
  ~Challenge() override {
    // The order matters: a ghost still being written needs the folder, so the writes end first,
    // the scene's objects go while the store is still installed, and the folder goes last.
    ghost::WaitForWrites();
    engine.DestroySceneObjects();
    Prefs::Install(nullptr);
    std::filesystem::remove_all(dir);
  }
  // A new attempt: the level starts again (fresh objects, clock from 0) in scene 3 and `state`.
  ChallangeFinisher* Attempt(int state = 1, bool withGhost = false) {
    keys::LevelState.Set(state);
    if (finisher) finisher->gameObject()->SetActive(false);
    // Each clone found is switched off and the search repeated. The loop ends because Find passes
    // over inactive objects.
    for (GameObject* g = GameObject::Find("GhostCar(Clone)"); g; g = GameObject::Find("GhostCar(Clone)"))
      g->SetActive(false);
    flags->GameFinished = flags->pause = false;
    control->canControl = true;
    // The car leaves the finish and physics runs before the new volume appears there. Otherwise
    // the car left in the zone by the last attempt would finish this one at once.
    Put(car, kAway);
    Run(0.1);
    GameObject* zone = GameObject::Create("Finish");
    zone->SetActive(false);  // set up like a scene: its fields first, then it wakes
    zone->transform()->SetPosition(kZone);
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {6, 6, 6};
    box->isTrigger = true;
    finisher = zone->AddComponent<ChallangeFinisher>();
    finisher->AchivCode = "CgkI_challenge";
    if (withGhost) finisher->ghostTemplate = {"GhostCar", TestContent()};
    zone->SetActive(true);
    engine.Frame(1.0 / 60);  // its first frame
    return finisher;
  }
  // Drives for `seconds` along the approach, then into the finish.
  void DriveFor(double seconds) {
    // Adding 0.5 rounds the frame count, so 4 s gives 240 frames even if the product falls a hair
    // short. Frame i places the car 50 * i / 240 units along -Z, so the last one stands at about
    // 49.8 before the jump into the zone.
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
      Put(car, kAway + Vector3(0, 0, -50.0f * i / n));
      engine.Frame(1.0 / 60);
    }
    Put(car, kZone);
    Run(0.05);  // the next physics step sees it
  }
  std::string GhostFile(int state = 1) {
    // The file carries the same key as the best time in the store, here always for scene 3.
    return (dir / "ghosts" / keys::ChallangeKey(3, state)).string() + ".ghost";
  }

  std::filesystem::path dir;
  SimulatedPlatform platform;
  GameObject* panel;
  Text* text;
  RawImage *ring1, *ring2;
  Image* gauge;
  ChallangeFinisher* finisher = nullptr;
};

// The colon only splits off the last two digits and does not mark minutes: 75 s shows as 00:75 and
// 123 s as 01:23. Seconds are rounded first, halves upwards, so 1234.5 becomes 1235 and shows as
// 12:35.
TEST(ChallengeDisplay, WholeSecondsWithAColonBeforeTheLastTwoDigits) {
  const struct {
    float seconds;
    const char* shown;
  } cases[] = {{0, "00:00"},   {0.49f, "00:00"},   {59.6f, "00:60"}, {75, "00:75"},
               {123, "01:23"}, {1234.5f, "12:35"}, {12345, "123:45"}};
  for (auto& c : cases) EXPECT_EQ(ChallangeFinisher::Display(c.seconds), c.shown) << c.seconds;
  // The score is in thousandths of a second, cut off and not rounded: 61.2346 s is 61234.6
  // thousandths and scores 61234.
  EXPECT_EQ(ChallangeFinisher::Score(61.2346f), 61234);
  EXPECT_EQ(ChallangeFinisher::Score(59.9999f), 59999);
}

TEST_F(Challenge, TheCounterRunsFromTheLevelsStartAndItsGaugeAndRingsTurn) {
  Attempt();
  EXPECT_TRUE(panel->activeSelf()) << "the counter panel wakes with the finisher";
  Run(0.5);
  EXPECT_NEAR(finisher->count(), 0.5f, 0.02f);
  EXPECT_NEAR(ring1->transform()->localEulerAngles().z, 80, 3);
  EXPECT_NEAR(ring2->transform()->localEulerAngles().z, 40, 1.5f);
  EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.02f);
  EXPECT_TRUE(gauge->fillClockwise) << "from full it empties first";
  // The gauge takes a second for each sweep: half a second in it has dropped to 0.5, and at 1.1 s
  // it has passed empty and filled back up to 0.1.
  Run(0.6);
  EXPECT_FALSE(gauge->fillClockwise) << "empty turns it round";
  EXPECT_NEAR(gauge->fillAmount, 0.1f, 0.05f);
  Run(62);
  EXPECT_EQ(text->text, "00:63");
}

TEST_F(Challenge, TheBestTimeIsKeptPerSceneAndStateAndTheScoreReportedWhenSignedIn) {
  GameService& service = platform.gameService();
  service.SetSignedIn(true);
  const std::string key = keys::ChallangeKey(3, 1);
  Attempt();
  DriveFor(4);
  float first = finisher->count();
  EXPECT_TRUE(finisher->finished());
  EXPECT_FLOAT_EQ(Prefs::GetFloat(key), first) << "a first finish keeps its time";
  EXPECT_TRUE(flags->GameFinished && flags->pause);
  EXPECT_FALSE(control->canControl);
  ASSERT_EQ(service.reports().size(), 1u);
  EXPECT_EQ(service.reports()[0].id, "CgkI_challenge");
  EXPECT_EQ(service.reports()[0].value, static_cast<double>(ChallangeFinisher::Score(first)));
  Run(1);
  EXPECT_EQ(finisher->count(), first) << "the clock stops at the finish";
  Put(car, kAway), Run(0.1), Put(car, kZone), Run(0.1);
  EXPECT_EQ(service.reports().size(), 1u) << "a second entry does nothing";

  Attempt();
  DriveFor(6);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(key), first) << "a slower run keeps the best";
  Attempt();
  DriveFor(2);
  float faster = finisher->count();
  EXPECT_FLOAT_EQ(Prefs::GetFloat(key), faster);
  // State 2 has no time yet, so its 5 s are kept although state 1 already holds a faster one.
  Attempt(2);
  DriveFor(5);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(keys::ChallangeKey(3, 2)), finisher->count()) << "another state, its own";
  EXPECT_FLOAT_EQ(Prefs::GetFloat(key), faster);
  EXPECT_EQ(service.reports().size(), 4u) << "every finish reports";

  service.SetSignedIn(false);
  Attempt();
  DriveFor(1);
  EXPECT_TRUE(flags->GameFinished) << "not signed in: no report, the rest as before";
  Attempt();
  // Cleared after the finisher has woken, so the code has to be read at the finish. Without a code
  // there is no report even when signed in, and the count stays at four.
  finisher->AchivCode.clear();
  service.SetSignedIn(true);
  DriveFor(1);
  EXPECT_EQ(service.reports().size(), 4u);
}

TEST_F(Challenge, TheGhostIsWrittenOnlyOnABetterTimeAndDrivesTheNextAttempt) {
  Attempt(1, true);
  DriveFor(4);
  ghost::WaitForWrites();
  ghost::Run kept;
  ASSERT_TRUE(ghost::Load(GhostFile(), keys::ChallangeKey(3, 1), &kept));
  EXPECT_FLOAT_EQ(kept.time, finisher->count());
  EXPECT_NEAR(kept.poses.size(), 4 * ghost::kSampleRate, 2);
  // Stands for the file's contents in the loop below: a rewrite would move it even if the same run
  // were saved again.
  auto written = std::filesystem::last_write_time(GhostFile());

  for (double slower : {6.0, 4.0}) {  // a slower and an equal run leave it
    Attempt(1, true);
    DriveFor(slower);
    ghost::WaitForWrites();
    EXPECT_EQ(std::filesystem::last_write_time(GhostFile()), written) << slower << " s";
  }
  EXPECT_FALSE(std::filesystem::exists(GhostFile() + ".tmp")) << "a temporary file left behind";

  // The next attempt shows the kept run along its path.
  Attempt(1, true);
  GameObject* shown = GameObject::Find("GhostCar(Clone)");
  ASSERT_NE(shown, nullptr);
  Run(2);
  EXPECT_LT(Vector3::Distance(shown->transform()->position(), ghost::PoseAt(kept, 2.0f).position), 1.0f);
  // Half way through the 4 s run the path is about 25 units from its start. This catches a
  // recording that holds one place throughout, which the comparison with PoseAt would let pass.
  EXPECT_GT(Vector3::Distance(shown->transform()->position(), kAway), 10.0f) << "it does not move";
  // The 2 s already run count as well, so this finish comes at about 3 s and still beats the kept
  // 4 s.
  DriveFor(1);
  ghost::WaitForWrites();
  ghost::Run better;
  ASSERT_TRUE(ghost::Load(GhostFile(), keys::ChallangeKey(3, 1), &better));
  EXPECT_LT(better.time, kept.time);
}

TEST_F(Challenge, ADamagedOrForeignGhostIsIgnoredWithItsName) {
  // A small sound run, saved and read back as text. The cases below each spoil one thing in a copy
  // of it: the key, the length, the count that ends the first line or the first number after it.
  ghost::Run run{
      keys::ChallangeKey(3, 1), 3.0f, {{kAway, Quaternion::identity()}, {kZone, Quaternion::identity()}}};
  ASSERT_TRUE(ghost::Save(GhostFile(), run));
  std::string sound;
  {
    std::ifstream in(GhostFile());
    sound.assign(std::istreambuf_iterator<char>(in), {});
  }
  const struct {
    const char* what;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"another challenge's", std::string(sound).replace(sound.find("Challange31"), 11, "Challange42"),
       "belongs to Challange42"},
      {"cut short", sound.substr(0, sound.size() - 30), "cut short"},
      {"not a ghost", "PK\x03\x04 zip", "not a ghost"},
      {"a pose not a number", std::string(sound).replace(sound.find('\n') + 1, 1, "nan"), "pose 0"},
      {"a count past the end", std::string(sound).replace(sound.find(" 2\n"), 3, " 9999999999\n"),
       "damaged header"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The block closes the stream, so all the bytes are in the file before the finisher looks
      // for its ghost.
      std::ofstream out(GhostFile(), std::ios::trunc);
      out << c.bytes;
    }
    // Must be in place before Attempt(), because the ghost is loaded, and refused, within that
    // call.
    LogCapture log;
    Attempt(1, true);
    EXPECT_EQ(GameObject::Find("GhostCar(Clone)"), nullptr);
    EXPECT_TRUE(log.Contains(GhostFile())) << "the file is not named";
    EXPECT_TRUE(log.Contains(c.logged));
    Run(0.2);
    EXPECT_NEAR(finisher->count(), 0.2f, 0.02f) << "the challenge runs on";
  }
}

TEST_F(Challenge, AKillDuringAGhostsWriteLeavesTheOldGhostOrTheNew) {
  const std::string key = keys::ChallangeKey(3, 1);
  // Every pose carries the run's time as its x, so a file put together from two writes shows up as
  // a last pose that disagrees with the time in the header.
  auto runOf = [&](float time) {
    ghost::Run r{key, time, {}};
    r.poses.assign(ghost::kMaxSamples / 2, {Vector3(time, 1, 2), Quaternion::identity()});
    return r;
  };
  // A whole ghost is there from the start, so the load must succeed even when the child dies
  // before finishing its first write.
  ASSERT_TRUE(ghost::Save(GhostFile(), runOf(90)));
  for (int attempt = 0; attempt < 12; ++attempt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the test or the
      // fixture's teardown. It alternates between two times, 80 and 79 in the first round, so
      // successive writes differ.
      for (int i = 0;; ++i) ghost::Save(GhostFile(), runOf(static_cast<float>(80 - attempt - (i % 2))));
    }
    ::usleep(static_cast<useconds_t>(2000 + attempt * 1700));
    ::kill(child, SIGKILL);
    // Once the child is reaped nothing writes any more, and what is loaded next is just what the
    // kill left. The kills come from 2 ms to 20.7 ms after the fork, to land at different points
    // of a write.
    int status = 0;
    ::waitpid(child, &status, 0);
    ghost::Run kept;
    LogCapture log;
    ASSERT_TRUE(ghost::Load(GhostFile(), key, &kept)) << "killed after " << attempt;
    EXPECT_EQ(kept.poses.size(), ghost::kMaxSamples / 2);
    EXPECT_EQ(kept.poses.back().position.x, kept.time) << "a mix of two writes";
  }
}

}  // namespace
