/*
 * Parses small input scripts and runs them through an InputSystem, reading the outcome from the
 * static Input functions. Script lines carry times while Frame takes a duration, so the tests
 * choose frame lengths that make it plain which frame first reaches each event. Malformed scripts
 * yield a null source and a message that begins with the file name and the line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptSource.h"

using namespace engine;

namespace {

// Parses text that is expected to be valid. It uses EXPECT because a gtest ASSERT cannot leave a
// function that returns a value.
std::unique_ptr<ScriptSource> Script(const std::string& text) {
  std::string error;
  auto s = ScriptSource::Parse(text, "drive.input", &error);
  EXPECT_TRUE(s) << error;
  return s;
}

TEST(InputScript, EventsApplyInTheFirstFrameThatReachesTheirTime) {
  Engine engine;
  InputSystem input(engine, Script(R"(# a short drive
0.05  key w down
0.05  button Jump tap
0.1   axis Mouse X 0.5     # names may hold spaces
0.1   touch down 1 300 200
0.12  touch move 1 310 200
0.15  touch up 1
0.2   key w up
0.2   gamepad triggers 0 0.6
)"));
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 14; ++frame) {
    input.Frame(1.0 / 60);
    std::string s;
    if (Input::GetKeyDown(KeyCode::W)) s += " w-down";
    if (Input::GetKeyUp(KeyCode::W)) s += " w-up";
    if (Input::GetButton("Jump")) s += " jump";
    if (Input::GetAxis("Mouse X") == 0.5f) s += " axis";
    // The digit is the TouchPhase: 0 when the finger lands, 2 while it rests, 1 when it moves and
    // 3 when it lifts.
    if (Input::touchCount()) s += " touch" + std::to_string(static_cast<int>(Input::GetTouch(0).phase));
    if (Input::GetAxis("Vertical") == 0.6f) s += " pedal";
    seen.push_back(s);
  }
  // Frame n ends the clock at n/60 s: 0.05 s is frame 3, 0.1 frame 6, 0.12 frame 8, 0.15 frame 9.
  EXPECT_EQ(seen[1], "");
  EXPECT_EQ(seen[2], " w-down jump");
  // The tap lasted one frame, and W is held but no longer newly pressed.
  EXPECT_EQ(seen[3], "");
  EXPECT_EQ(seen[5], " axis touch0");
  EXPECT_EQ(seen[6], " axis touch2");
  EXPECT_EQ(seen[7], " axis touch1");
  EXPECT_EQ(seen[8], " axis touch3");
  EXPECT_EQ(seen[9], " axis");
  // W was held for frames 3 to 11, nine steps of 0.05, so its axis reached 0.45 and is now
  // falling; the trigger's 0.6 is larger and wins.
  EXPECT_EQ(seen[11], " w-up axis pedal");
}

TEST(InputScript, AMalformedLineIsRefusedWithItsNumber) {
  const std::pair<const char*, const char*> bad[] = {
      {"key w down", "drive.input:1: a line starts with a time in seconds, not \"key\""},
      {"0.1 key w press", "drive.input:1: key takes down, up or tap, not \"press\""},
      {"# fine\n0.1 key q down\n-1 key w down", "drive.input:3: a line starts with a time"},
      {"0.1 key hyperspace down", "drive.input:1: unknown key \"hyperspace\""},
      {"0.1 button Honk tap", "drive.input:1: unknown button \"Honk\""},
      {"0.1 axis Horizontal fast", "drive.input:1: bad axis value"},
      {"0.1 touch down 0 1 1", "drive.input:1: touch takes an action and a finger number from 1"},
      {"0.1 touch down 1 1", "drive.input:1: touch takes down|move"},
      {"0.1 pointer down 7", "drive.input:1: pointer buttons are 0 to 4"},
      {"0.1 gamepad button z tap", "drive.input:1: unknown gamepad button"},
      {"0.1 accel 1 2", "drive.input:1: accel takes"},
      {"0.1 focus maybe", "drive.input:1: focus takes lost or gained"},
      {"0.1 jump", "drive.input:1: unknown event \"jump\""},
      {"0.1", "drive.input:1: no event after the time"},
  };
  for (auto& [text, message] : bad) {
    std::string error;
    EXPECT_EQ(ScriptSource::Parse(text, "drive.input", &error), nullptr) << text;
    EXPECT_EQ(error.rfind(message, 0), 0u) << text << " gave " << error;
  }
  std::string error;
  EXPECT_EQ(ScriptSource::Load("/nonexistent/drive.input", &error), nullptr);
  EXPECT_EQ(error, "cannot read /nonexistent/drive.input: No such file or directory");
  // A directory opens and reads as nothing: it would be a script without events.
  std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(ScriptSource::Load(dir, &error), nullptr);
  EXPECT_EQ(error, "cannot read " + dir + ": it is a directory");
}

TEST(InputScript, OutOfOrderLinesAreSortedAndFocusLossReleasesHeldKeys) {
  Engine engine;
  // The press at 0.0 stands second in the text but has to apply first. Frames of 0.25 s end at
  // 0.25, 0.5 and 0.75, so the loss falls in the second and the return in the third.
  InputSystem input(engine, Script("0.5 focus lost\n0.0 key d down\n0.6 focus gained\n"));
  input.Frame(0.25);
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
  input.Frame(0.25);
  EXPECT_FALSE(Input::GetKey(KeyCode::D));
  EXPECT_FALSE(Input::current().focused);
  input.Frame(0.25);
  EXPECT_TRUE(Input::current().focused);
  // The script never releases D, yet regaining focus does not bring it back.
  EXPECT_FALSE(Input::GetKey(KeyCode::D));
}

}  // namespace
