#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/LoadWork.h"
#include "engine/core/Log.h"

namespace engine {

SceneManager* SceneManager::current_ = nullptr;

int BuildList::IndexOf(const std::string& name) const {
  auto it = std::find(scenes.begin(), scenes.end(), name);
  return it == scenes.end() ? -1 : static_cast<int>(it - scenes.begin());
}

bool BuildList::Read(const std::string& path, BuildList* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    *error = path + ": expected {\"scenes\": [names...], \"loading\": name}";
    return false;
  }
  BuildList list;
  for (auto& s : j["scenes"]) {
    if (!s.is_string() || s.get<std::string>().empty()) {
      *error = path + ": /scenes holds a non-name";
      return false;
    }
    if (list.IndexOf(s.get<std::string>()) >= 0) {
      *error = path + ": scene \"" + s.get<std::string>() + "\" listed twice";
      return false;
    }
    list.scenes.push_back(s.get<std::string>());
  }
  if (j.contains("loading")) {
    if (!j["loading"].is_string()) {
      *error = path + ": /loading is not a name";
      return false;
    }
    list.loading = j["loading"].get<std::string>();
  }
  *out = std::move(list);
  return true;
}

SceneManager::SceneManager(Engine& engine, BuildList list, std::shared_ptr<SceneSource> source)
    : engine_(engine), list_(std::move(list)), source_(std::move(source)) {
  assert(!current_);
  current_ = this;
  engine_.AddSystem(this);
}

SceneManager::~SceneManager() {
  engine_.HoldFrames(nullptr);
  // A worker still parsing must finish before its source goes.
  for (auto& p : pending_)
    if (p->prepared_.valid()) p->prepared_.wait();
  engine_.RemoveSystem(this);
  current_ = nullptr;
}

SceneManager& SceneManager::current() {
  assert(current_ && "no scene manager");
  return *current_;
}

std::string BuildList::NameAt(int index) const {
  return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[static_cast<size_t>(index)] : "";
}

std::shared_ptr<SceneLoad> SceneManager::LoadScene(int buildIndex) {
  SceneManager& m = current();
  return m.Request(m.list_.NameAt(buildIndex), buildIndex, false);
}

std::shared_ptr<SceneLoad> SceneManager::LoadScene(const std::string& name) {
  SceneManager& m = current();
  return m.Request(name, m.list_.IndexOf(name), false);
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  SceneManager& m = current();
  return m.Request(m.list_.NameAt(buildIndex), buildIndex, true);
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  SceneManager& m = current();
  return m.Request(name, m.list_.IndexOf(name), true);
}

std::shared_ptr<SceneLoad> SceneManager::Request(const std::string& name, int index, bool async) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  load->buildIndex_ = index;
  load->async_ = async;
  if (name.empty() || (index < 0 && name != list_.loading)) {
    Fail(*load, "scene " + (name.empty() ? "#" + std::to_string(index) : "\"" + name + "\"") +
                    " is not in the build list");
    return load;
  }
  if (async) {
    // Parsing touches no engine state, so it can run beside the frames.
    std::shared_ptr<SceneSource> source = source_;
    SceneLoad* raw = load.get();
    load->prepared_ = std::async(std::launch::async,
                                 [source, name, raw] { return source->Prepare(name, &raw->prepareError_); });
  }
  pending_.push_back(load);
  return load;
}

void SceneManager::Fail(SceneLoad& load, const std::string& error) {
  load.error_ = error;
  load.done_ = true;
  Log::Error("scene load failed: ", error);
}

bool SceneManager::Advance(SceneLoad& load, bool allAtOnce) {
  std::chrono::steady_clock::time_point start;
  auto inBudget = [&] {
    return std::chrono::steady_clock::now() - start < std::chrono::microseconds(sliceBudgetUs_);
  };
  // A run that waits for workers (headless) keeps its frames independent of the machine's speed.
  bool whole = allAtOnce || waitForWorkers;
  if (load.activatingScene_ == 0) {
    if (!load.content_) {
      if (load.async_) {
        if (waitForWorkers) load.prepared_.wait();
        if (load.prepared_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        load.content_ = load.prepared_.get();
      } else {
        load.content_ = source_->Prepare(load.name_, &load.prepareError_);
      }
      if (!load.content_) {
        Fail(load, load.prepareError_.empty() ? "\"" + load.name_ + "\" could not be prepared"
                                              : load.prepareError_);
        return true;
      }
      load.progress_ = 0.3f;
    }
    // The slice's time counts from here, not from waiting for the parse.
    start = std::chrono::steady_clock::now();
    if (buildingScene_ == 0) buildingScene_ = nextSceneId_++;
    int previous = engine_.SetCreationScene(buildingScene_);
    bool built = false;
    if (allAtOnce) {
      while (!(built = load.content_->Build(1 << 30))) {
      }
    } else {
      do {
        built = load.content_->Build(objectsPerSliceStep);
      } while (!built && inBudget());
    }
    engine_.SetCreationScene(previous);
    load.progress_ = 0.3f + 0.65f * std::clamp(load.content_->progress(), 0.0f, 1.0f);
    if (!built) return false;
    // What the objects handed to workers finishes behind the loading scene, never in the new scene's
    // first frame.
    if (!LoadWork::Idle()) {
      if (!whole) return false;
      LoadWork::WaitAll();
    }
    BeginActivation(load);
  }
  if (start == std::chrono::steady_clock::time_point()) start = std::chrono::steady_clock::now();
  int previous = engine_.SetCreationScene(load.activatingScene_);
  bool active = false;
  do {
    active = load.content_->ActivateSome(whole ? 1 << 30 : objectsPerSliceStep);
  } while (!active && (whole || inBudget()));
  engine_.SetCreationScene(previous);
  // The renderer's first draws of a scene are its slowest (shader variants, uploads): made here, in
  // held frames, so the scene's first frame is like the others.
  if (!active || (!whole && !engine_.WarmUp(sliceBudgetUs_))) {
    engine_.HoldFrames(this);
    return false;
  }
  engine_.HoldFrames(nullptr);
  Complete(load);
  return true;
}

void SceneManager::BeginActivation(SceneLoad& load) {
  load.activatingScene_ = buildingScene_;
  buildingScene_ = 0;
  engine_.DestroySceneObjects(load.activatingScene_);
  engine_.SetActiveScene(load.name_, load.buildIndex_);
}

void SceneManager::Complete(SceneLoad& load) {
  // Objects created from now on (Instantiate at run time) belong to the new scene too.
  engine_.SetCreationScene(load.activatingScene_);
  // What the builder kept (the description, a handle per object) takes long to free in a large scene,
  // and touches nothing of the engine's.
  LoadWork::Start<bool>([spent = std::shared_ptr<SceneContent>(std::move(load.content_))]() mutable {
    spent.reset();
    return true;
  });
  load.progress_ = 1.0f;
  load.done_ = true;
  Log::Info("scene \"", load.name_, "\" loaded");
}

void SceneManager::EndFrame() {
  // One load at a time, in request order; a later load waits for the one before it.
  while (!pending_.empty()) {
    std::shared_ptr<SceneLoad> load = pending_.front();
    if (load->done_) {
      pending_.erase(pending_.begin());
      continue;
    }
    bool finished = Advance(*load, !load->async_);
    if (!finished) break;
    pending_.erase(pending_.begin());
    break;  // the new scene gets a frame before any further load
  }
}

}  // namespace engine
