#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ads/core/AddIds.h"
#include "ads/core/AdsFacade.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "engine/render/MeshRenderer.h"

// A fresh install: an empty store, a scripted device, the compiled-in ad settings and the shipped content.
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::ResetForTests();
    engine::Prefs::Install(nullptr);
    ads::AddIds::ResetToDefaults();
    savedRoot_ = engine::ContentRootPath();
    if (const char* source = std::getenv("GAME_SOURCE_DIR"))
      engine::ContentRootPath() = std::string(source) + "/content";
  }
  void TearDown() override {
    engine::Log::SetEnabled(true);
    engine::Prefs::Install(nullptr);
    ads::AddIds::ResetToDefaults();
    engine::ContentRootPath() = savedRoot_;
    engine::Time::SetTimeScale(1.0f);
  }
  engine::FakeDevice& device() { return static_cast<engine::FakeDevice&>(engine::Application::device()); }

  engine::Engine engine;

 private:
  std::string savedRoot_;
};

// A façade that records what the settings and the in-house windows ask of it, with the game time.
class FakeFacade : public ads::AdsFacade {
 public:
  std::vector<std::pair<std::string, double>> calls;
  void Awake() override { RegisterFacade(this); }
  void ShowBanner() override { calls.emplace_back("banner", engine::Time::time()); }
  void ShowAppOpenAd() override { calls.emplace_back("app-open", engine::Time::time()); }
};
