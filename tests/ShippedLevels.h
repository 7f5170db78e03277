#pragma once
// A fixture for tests that play the shipped content: the build list and scenes of content/ (the source
// tree in GAME_SOURCE_DIR), loaded with the parse waited for, on a fresh in-memory store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FileScenes.h"

inline std::filesystem::path SourceDir() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return source ? source : ".";
}

class ShippedLevels : public ::testing::Test {
 protected:
  engine::BuildList list;
  engine::Engine engine;
  engine::PhysicsWorld physics;
  std::unique_ptr<engine::SceneManager> scenes;
  std::unique_ptr<engine::InputSystem> input;

  void SetUp() override {
    engine::Prefs::Install(nullptr);
    engine::Input::Reset();
    engine::Random::InitState(1);  // the same scatter of shots and effects whatever ran before
    std::string error;
    ASSERT_TRUE(engine::BuildList::Read((SourceDir() / "content/build.json").string(), &list, &error))
        << error;
    scenes = std::make_unique<engine::SceneManager>(
        engine, list, std::make_shared<engine::FileSceneSource>(SourceDir() / "content"));
    scenes->waitForWorkers = true;
  }
  void TearDown() override {
    input.reset();
    engine.DestroySceneObjects();
    engine::Input::Reset();
    engine::Prefs::Install(nullptr);
  }
};
