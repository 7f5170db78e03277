/*
 * Records a scripted drive of a small scene, plays it back and compares the state hashes taken at
 * each second of engine time. RecordDrive and Play set up the same scene from the same seed, so
 * the recorded inputs and frame times alone have to bring back the same hashes. The remaining
 * tests cover the text form: records and store values must read back exactly, and a damaged file
 * must be refused with a message that names the line. Files are written to the temporary directory
 * and removed afterwards, except for the hostile samples, which are read from the source tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/input/ScriptSource.h"

using namespace engine;

namespace {

// A toy truck: pedals change speed, steering turns, Jump toggles the lamp, and the random
// generator adds wobble, so input, frame times and the generator all reach the hashed state.
class ToyTruck : public Component {
 public:
  // Carried from frame to frame and fed into the position, so one changed frame goes on affecting
  // where the truck is.
  float speed = 0;
  void Update() override {
    float dt = Time::deltaTime();
    speed += Input::GetAxis("Vertical") * 4 * dt;
    transform()->Rotate(Vector3(0, Input::GetAxis("Horizontal") * 60 * dt, 0));
    // Draws from the shared generator once per frame, so a replay needs the same number of frames
    // as well as the same seed.
    transform()->Translate(Vector3(Random::Range(-0.01f, 0.01f), 0, speed * dt));
    if (Input::GetButtonDown("Jump")) {
      // Relies on BuildYard having made the lamp the truck's first child.
      GameObject* lamp = transform()->GetChild(0)->gameObject();
      lamp->SetActive(!lamp->activeSelf());
    }
  }
};

// Called once the Engine exists, by the recording and the playback alike: the hash walks the tree,
// so both need the same objects built in the same order.
void BuildYard() {
  GameObject* truck = GameObject::Create("Truck");
  truck->AddComponent<ToyTruck>();
  GameObject::Create("Lamp")->transform()->SetParent(truck->transform());
}

const char* kDrive = R"(
0.0 key w down
0.8 key d down
1.5 key d up
2.2 button Jump tap
2.5 key w up
2.5 key s down
3.1 key a down
3.9 button Jump tap
4.4 key s up
)";

// Frame times vary like a real run's, and are not exactly representable in a float.
double FrameTime(int i) { return (i % 3 == 0 ? 1.0 / 30 : 1.0 / 60) + (i % 7) * 1e-5; }

// Runs kDrive for five seconds of engine time and returns everything Play needs: the seed, the
// frames that Record collects and the hashes to compare with.
Replay RecordDrive(uint32_t seed) {
  Replay replay;
  replay.build = "test";
  replay.scene = "Yard";
  replay.seed = seed;
  replay.settings = {{"fixedDeltaTime", "0.02"}};
  // Seeded before the first frame, as Play does, so that the wobble draws the same sequence in
  // both runs.
  Random::InitState(seed);
  Engine engine;
  std::string error;
  InputSystem input(engine, ScriptSource::Parse(kDrive, "drive", &error));
  input.Record(&replay.frames);
  BuildYard();
  // Bounded by the clock and not by a frame count, since the frame lengths vary.
  for (int i = 0; Time::realtimeSinceStartup() < 5.0; ++i) input.Frame(FrameTime(i));
  replay.hashes = input.secondHashes();
  return replay;
}

// Passes each recorded frame time back to Frame while ReplaySource supplies the matching input,
// and returns the hashes of this run.
std::vector<uint64_t> Play(const Replay& replay) {
  Random::InitState(replay.seed);
  Engine engine;
  InputSystem input(engine, std::make_unique<ReplaySource>(replay.frames));
  // Nothing is being recorded here, so the hashes have to be asked for.
  input.CollectHashes(true);
  BuildYard();
  for (const ReplayFrame& f : replay.frames) input.Frame(f.seconds);
  return input.secondHashes();
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

TEST(Replay, AReplayedDriveReproducesEverySecondsStateAndAChangeNamesItsSecond) {
  Replay recorded = RecordDrive(42);
  // The run ends at the first frame that reaches 5 s, which completes five seconds and no sixth.
  ASSERT_EQ(recorded.hashes.size(), 5u);
  std::string path = TempPath("drive-replay.txt");
  std::string error;
  ASSERT_TRUE(recorded.Save(path, &error)) << error;
  Replay loaded;
  ASSERT_TRUE(Replay::Load(path, &loaded, &error)) << error;
  std::remove(path.c_str());
  EXPECT_EQ(loaded.scene, "Yard");
  EXPECT_EQ(loaded.Setting("fixedDeltaTime"), "0.02");
  ASSERT_EQ(loaded.frames.size(), recorded.frames.size());
  for (size_t i = 0; i < loaded.frames.size(); ++i) {
    // Compared exactly, not nearly: further down, one microsecond in one frame is enough to change
    // a hash.
    ASSERT_EQ(loaded.frames[i].seconds, recorded.frames[i].seconds) << i;
    ASSERT_EQ(loaded.frames[i].input, recorded.frames[i].input) << i;
  }

  // 0 means that no second differs; otherwise the result counts seconds from 1.
  EXPECT_EQ(FirstDifferentSecond(loaded.hashes, Play(loaded)), 0);

  // A frame late in a second with a different input, or a slightly longer frame time, shows in
  // that second and not before.
  auto frameNear = [&](double at) {
    // Adds up frame times and returns the index of the frame whose end first reaches the given
    // time.
    double clock = 0;
    size_t i = 0;
    while ((clock += loaded.frames[i].seconds) < at) ++i;
    return i;
  };
  Replay changed = loaded;
  // At 2.9 s the script holds only S, so clearing the keys eases the pedal for one frame. That
  // lies between 2 s and 3 s, hence second 3.
  changed.frames[frameNear(2.9)].input.keys.clear();
  EXPECT_EQ(FirstDifferentSecond(loaded.hashes, Play(changed)), 3);
  changed = loaded;
  // The frame that reaches 1.5 s belongs to the second second.
  changed.frames[frameNear(1.5)].seconds += 1e-6;
  EXPECT_EQ(FirstDifferentSecond(loaded.hashes, Play(changed)), 2);
  changed = loaded;
  // Another seed changes the wobble from the first frame on, so second 1 already differs.
  changed.seed = 43;
  EXPECT_EQ(FirstDifferentSecond(loaded.hashes, Play(changed)), 1);
}

// The hash walks the whole tree each second; a run that neither records nor replays never pays for it.
TEST(Replay, OnlyARecordingOrAReplayCollectsHashes) {
  Engine engine;
  InputSystem input(engine);
  BuildYard();
  for (int i = 0; i < 130; ++i) input.Frame(1.0 / 60);
  EXPECT_TRUE(input.secondHashes().empty());
  input.CollectHashes(true);
  for (int i = 0; i < 60; ++i) input.Frame(1.0 / 60);
  // 130 frames pass 2 s and 190 pass 3 s. Switched on after second 2, the list still has three
  // entries, so an entry's place keeps telling its second.
  EXPECT_EQ(input.secondHashes().size(), 3u);
}

TEST(Replay, RecordsSurviveTheirTextForm) {
  InputRecord r;
  r.keys = {KeyCode::Space, KeyCode::W, KeyCode::Mouse0, JoystickButton(3)};
  // Keys and axis names stand in ascending order, as the reader demands. The names hold the
  // separators and the percent sign of the text form as well as control bytes; the explicit length
  // keeps the leading NUL, which would otherwise end the string.
  r.axes = {{std::string("\0\n", 2), 3}, {"Horizontal", -0.3f}, {"Mouse X", 1e-7f}, {"odd:name,%\r\x7f", 2}};
  r.mousePosition = {0.1f, 1080};
  r.mouseScroll = {0, -1};
  r.touches = {{0, {1, 2}, {0, 0}, TouchPhase::Stationary}, {4, {3.3f, 4}, {-0.5f, 1}, TouchPhase::Canceled}};
  r.hasSensor = true;
  r.acceleration = {0, -0.0f, -1};
  r.gamepad = {true, {0.123456789f, -1}, {0, 0}, 0.5f, 1};
  r.focused = false;
  InputRecord back;
  std::string error;
  ASSERT_TRUE(ParseRecord(FormatRecord(r), &back, &error)) << error;
  EXPECT_EQ(back, r);
  // Comparing the text as well can show a sign lost in reading -0.0, which == treats as equal to
  // 0.
  EXPECT_EQ(FormatRecord(back), FormatRecord(r));
  // A frame takes one line of the file, so a raw line break from an axis name would split it.
  EXPECT_EQ(FormatRecord(r).find_first_of(std::string("\0\n\r", 3)), std::string::npos);  // one line
  // back still holds the full record from above, so this also shows that parsing replaces every
  // field.
  ASSERT_TRUE(ParseRecord(FormatRecord(InputRecord()), &back, &error));
  EXPECT_EQ(back, InputRecord());
}

TEST(Replay, ADamagedFileIsRefusedWithItsLine) {
  const std::pair<const char*, const char*> bad[] = {
      {"", ":0: not a replay file"},
      {"offroad-truck-replay 2\n", ":1: not a replay file"},
      {"offroad-truck-replay 1\nseed many\n", ":2: bad seed"},
      {"offroad-truck-replay 1\nframe -1 -\n", ":2: bad frame time"},
      {"offroad-truck-replay 1\nframe 0.016 k=w\n", ":2: bad input record field \"k=w\""},
      {"offroad-truck-replay 1\nhash 2 00000000000000ff\n", ":2: hashes must follow each other"},
      {"offroad-truck-replay 1\nwhatever\n", ":2: unknown line"},
      {"offroad-truck-replay 1\nframe 0.5 x=A:1,A%2:2\n", ":2: bad input record field"},
      {"offroad-truck-replay 1\nframe 0.5 t=2:0:1,1,0,0;1:0:1,1,0,0\n", ":2: bad input record field"},
      {"offroad-truck-replay 1\nstore  int 1\nstore  int 2\n", ":3: store keys must be ascending"},
  };
  std::string path = TempPath("damaged-replay.txt");
  for (auto& [text, message] : bad) {
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens it.
    std::ofstream(path, std::ios::trunc) << text;
    Replay r;
    std::string error;
    EXPECT_FALSE(Replay::Load(path, &r, &error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " gave " << error;
  }
  std::remove(path.c_str());
}

// The crafted files: an unbounded frame time would push a state hash for every second of an endless
// clock, a cut-short file would pass for a divergence, and an unsorted key list would read as no keys.
TEST(Replay, CraftedFilesAreRefusedWithTheirLine) {
  // Without the variable the path is relative, and the test must run from the top of the source
  // tree.
  const char* source = std::getenv("GAME_SOURCE_DIR");
  std::filesystem::path dir = std::filesystem::path(source ? source : ".") / "tests/replays/hostile";
  const std::pair<const char*, const char*> cases[] = {
      {"frame_inf.replay", ":6: bad frame time \"inf\": a frame lasts more than 0 and at most 1 s"},
      {"frame_1e300.replay", ":5: bad frame time \"1e300\""},
      {"frame_zero.replay", ":5: bad frame time \"0\""},
      {"hashes_missing.replay", ":9: 1 state hashes for frames that reach 2 s: the recording is cut short"},
      {"hashes_extra.replay", ":8: 2 state hashes for frames that reach 1 s: the recording is damaged"},
      {"hash_line_cut.replay", ":7: the file ends inside a line (cut short)"},
      {"hash_short.replay", ":7: bad hash: 16 hex digits"},
      {"keys_unsorted.replay", ":5: bad input record field \"k=119,32\""},
      {"keys_repeated.replay", ":5: bad input record field \"k=32,32\""},
      {"axes_unsorted.replay", ":5: bad input record field"},
      {"mouse_nan.replay", ":5: bad input record field \"m=nan,0\""},
      {"store_unsorted.replay", ":6: store keys must be ascending without repeats"},
      {"store_float_inf.replay", ":5: a store line takes KEY int|float VALUE"},
      {"store_int_range.replay", ":5: a store line takes KEY int|float VALUE"},
      {"store_bad_escape.replay", ":5: a store line takes KEY int|float VALUE"},
      {"scene_twice.replay", ":5: a second \"scene\" line"},
      {"setting_name_cr.replay", ":3: a setting name is one word of printable characters"},
  };
  for (auto& [name, message] : cases) {
    std::string path = (dir / name).string();
    Replay r;
    std::string error;
    EXPECT_FALSE(Replay::Load(path, &r, &error)) << name;
    // rfind from position 0 is a prefix test: the message must start with the path and the line
    // number.
    EXPECT_EQ(error.rfind(path + message, 0), 0u) << name << " gave " << error;
  }
  std::string error;
  Replay r;
  EXPECT_FALSE(Replay::Load(dir.string(), &r, &error));
  EXPECT_EQ(error, "cannot read " + dir.string() + ": it is a directory");
}

// Every byte of a key and every value reads back exactly; a file from before store lines has none.
TEST(Replay, TheStoreContentsSurviveTheFile) {
  Replay replay;
  // Keys go in ascending byte order, which puts capitals before small letters: "Sensitivity" comes
  // before "nul".
  replay.store = {{"", 7},
                  {"LastShow", 1e-7f},
                  {"Odd key%:\n\r\t\xff\x7f", 2147483647},
                  {"Sensitivity", -0.0f},
                  {std::string("nul\0key", 7), -1}};
  // 0.75 and 0.25 add up to exactly 1 s, so the file needs exactly one hash; another count would
  // be refused.
  replay.frames = {{0.75, {}}, {0.25, {}}};
  replay.hashes = {0x0123456789abcdefULL};
  std::string path = TempPath("store-replay.txt");
  std::string error;
  ASSERT_TRUE(replay.Save(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The space, the percent sign and the bytes outside printable ASCII are escaped, while the colon
  // stays as it is.
  EXPECT_NE(text.find("\nstore Odd%20key%25:%0A%0D%09%FF%7F int 2147483647\n"), std::string::npos) << text;
  Replay loaded;
  ASSERT_TRUE(Replay::Load(path, &loaded, &error)) << error;
  EXPECT_EQ(loaded.store, replay.store);
  // -0.0 equals 0.0 under ==, so the comparison above cannot see the sign.
  EXPECT_TRUE(std::signbit(std::get<float>(loaded.store[3].second)));

  // Here "store" is the name of a setting, not a store line. loaded still has five entries from
  // the first file, so the empty result also shows that Load clears them.
  std::ofstream(path, std::ios::trunc) << "offroad-truck-replay 1\nscene Start\nsetting store /tmp/x.db\n"
                                          "frame 0.5 -\nframe 0.5 -\nhash 1 0000000000000001\n";
  ASSERT_TRUE(Replay::Load(path, &loaded, &error)) << error;
  EXPECT_TRUE(loaded.store.empty());
  std::remove(path.c_str());
}

}  // namespace
