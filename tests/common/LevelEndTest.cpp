/*
 * Checks how winning and losing a level are recorded on the in-level canvas. The fixture builds a
 * canvas carrying LevelEndFlags, a test makes level_end calls with a caller name and a look-up by
 * name or by tag, then reads the flags back. When the look-up finds no canvas, the call must
 * return false and log who asked.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/common/LevelEnd.h"

using namespace engine;

namespace {

class LevelEnd : public ::testing::Test {
 protected:
  // The in-level canvas as the levels have it: named "GameCanvas", tagged "GameController".
  LevelEndFlags* Canvas(const char* name = "GameCanvas", const char* tag = "GameController") {
    GameObject* canvas = GameObject::Create(name);
    canvas->tag = tag;
    return canvas->AddComponent<LevelEndFlags>();
  }
  Engine engine;
};

TEST_F(LevelEnd, SuccessAndFailureSetTheirFlagsAndNeverClearOne) {
  struct Case {
    const char* what;
    std::vector<bool (*)(const char*, level_end::Find)> calls;
    bool finished, failed, paused;
  };
  auto succeed = [](const char* w, level_end::Find f) { return level_end::Succeed(w, f); };
  auto fail = [](const char* w, level_end::Find f) { return level_end::Fail(w, f); };
  auto failUnlessWon = [](const char* w, level_end::Find f) { return level_end::FailUnlessWon(w, f); };
  // A success sets GameFinished and pause, a failure GameFailed alone. Success and plain failure
  // in either order therefore leave all three set, while FailUnlessWon does nothing once
  // GameFinished is set.
  const Case cases[] = {
      {"success", {succeed}, true, false, true},
      {"failure", {fail}, false, true, false},
      {"failure after a success still fails", {succeed, fail}, true, true, true},
      {"a guarded failure after a success does not", {succeed, failUnlessWon}, true, false, true},
      {"a guarded failure alone fails", {failUnlessWon}, false, true, false},
      {"a success after a failure keeps the failure", {fail, succeed}, true, true, true},
  };
  for (const Case& c : cases) {
    for (auto find : {level_end::Find::ByName, level_end::Find::ByTag}) {
      SCOPED_TRACE(std::string(c.what) + (find == level_end::Find::ByName ? " (by name)" : " (by tag)"));
      LevelEndFlags* flags = Canvas();
      for (auto call : c.calls) call("Test", find);
      EXPECT_EQ(flags->GameFinished, c.finished);
      EXPECT_EQ(flags->GameFailed, c.failed);
      EXPECT_EQ(flags->pause, c.paused);
      // One engine serves all twelve rounds, so a canvas left findable could answer the next
      // round's look-up in place of its own.
      flags->gameObject()->name = "Gone";  // found no more, by either look-up
      flags->gameObject()->tag = "Untagged";
    }
  }
}

TEST_F(LevelEnd, WithoutTheMenuNothingIsSetAndTheErrorNamesTheCaller) {
  // The flags exist here under another name and tag, so a call that settled for the wrong object
  // would show as a set flag.
  LevelEndFlags* elsewhere = Canvas("OtherCanvas", "Untagged");
  LogCapture log;
  EXPECT_FALSE(level_end::Succeed("Finalizer"));
  EXPECT_FALSE(level_end::Fail("Yukler", level_end::Find::ByTag));
  EXPECT_TRUE(log.Contains("Finalizer: no PauseResumeMenu on \"GameCanvas\""));
  EXPECT_TRUE(log.Contains("Yukler: no PauseResumeMenu on the object tagged \"GameController\""));
  EXPECT_FALSE(elsewhere->GameFinished || elsewhere->GameFailed || elsewhere->pause);
}

}  // namespace
