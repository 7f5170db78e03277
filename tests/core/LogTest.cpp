/*
 * Checks that log lines and application events reach the receivers they should. One test writes
 * through the log into a temporary file and a capture at once, then compares what the two hold.
 * The other drives focus, pause and quit through an engine and compares the names its components
 * recorded, along with a flush count.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

TEST(Log, OffSwitchSilencesOutputButCaptureStillSees) {
  char path[] = "/tmp/logtestXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(Log::SetFile(path));
  LogCapture capture;
  Log::Info("visible ", 1);
  // The capture must hold both lines but the file just the first, so the switch acts on output and
  // not on capturing.
  Log::SetEnabled(false);
  Log::Error("hidden ", 2.5f);
  Log::SetEnabled(true);
  Log::SetFile("");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path);
  EXPECT_EQ(text.str(), "[info] visible 1\n");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[1].level, LogLevel::Error);
  EXPECT_EQ(capture.Lines()[1].text, "hidden 2.5");
}

class FocusListener : public Component {
 public:
  std::vector<std::string> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { seen.push_back("quit"); }
};

TEST(ApplicationEvents, ReachListenersAndFlushTheStore) {
  Engine engine;
  int flushes = 0;
  engine.onFlush.push_back([&] { ++flushes; });
  FocusListener* l = GameObject::Create("L")->AddComponent<FocusListener>();
  FocusListener* off = GameObject::Create("Off")->AddComponent<FocusListener>();
  off->gameObject()->SetActive(false);
  // Regaining focus and resuming reach the listener too but must not flush, so five events give
  // three flushes.
  engine.SetFocus(false);
  EXPECT_FALSE(Application::isFocused());
  engine.SetFocus(true);
  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(false);
  engine.NotifyQuit();
  EXPECT_EQ(l->seen, (std::vector<std::string>{"blur", "focus", "pause", "resume", "quit"}));
  EXPECT_TRUE(off->seen.empty());
  EXPECT_EQ(flushes, 3);  // focus loss, pause, quit
}

}  // namespace
