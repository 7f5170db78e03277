#include "engine/net/BackgroundJob.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

using namespace engine;

namespace {

TEST(BackgroundJob, RunsOffTheMainThreadAndHandsItsValueOnceDone) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::thread::id main = std::this_thread::get_id();
  auto job = BackgroundJob<std::string>::Start([gate, main] {
    gate.wait();
    return std::string(std::this_thread::get_id() == main ? "main" : "worker");
  });
  EXPECT_FALSE(job->isDone());  // held at the gate: a frame polling it goes on
  release.set_value();
  job->Wait();
  EXPECT_TRUE(job->isDone());
  EXPECT_EQ(job->result(), "worker");
  EXPECT_EQ(job->result(), "worker");  // taken once, kept

  auto failing = BackgroundJob<int>::Start([]() -> int { throw std::runtime_error("not a PNG"); });
  failing->Wait();
  EXPECT_THROW(failing->result(), std::runtime_error);
}

}  // namespace
