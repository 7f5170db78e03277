#pragma once
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace engine {

// The objects of one scene, prepared and waiting to be built on the main thread.
class SceneContent {
 public:
  virtual ~SceneContent() = default;
  // Main thread: creates up to `budget` more objects, every root inactive; true once all exist.
  virtual bool Build(int budget) = 0;
  virtual float progress() const = 0;  // of Build, 0..1
  // Switches the roots on as the scene wants them: every Awake and OnEnable of the load runs here.
  virtual void Activate() = 0;
  // The same in steps of about `budget` objects, in the same order; true once done.
  virtual bool ActivateSome(int /*budget*/) {
    Activate();
    return true;
  }
};

// Where scenes come from (files, or code in tests).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Any thread: reads and checks the whole scene. Null, with *error set, when it cannot be loaded.
  virtual std::unique_ptr<SceneContent> Prepare(const std::string& name, std::string* error) = 0;
};

// The scenes of the build by index (0 start-up, 1 "Main", 2.. levels), plus the loading scene.
struct BuildList {
  std::vector<std::string> scenes;
  std::string loading = "Loading";

  int IndexOf(const std::string& name) const;
  std::string NameAt(int index) const;  // empty outside the list
  // Reads {"scenes": [...], "loading": "Loading"}; false with *error on a bad file.
  static bool Read(const std::string& path, BuildList* out, std::string* error);
};

class SceneLoad : public AsyncOperation {
 public:
  bool isDone() const override { return done_; }
  float progress() const override { return progress_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int buildIndex_ = -1;
  bool async_ = false;
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  std::future<std::unique_ptr<SceneContent>> prepared_;
  std::string prepareError_;
  std::unique_ptr<SceneContent> content_;
  int activatingScene_ = 0;  // set while the scene switches on
};

// Loads scenes at once (at the end of the frame) or in the background: reading and parsing run on a
// worker thread, objects are created on the main thread a slice per frame, and the replaced scene's
// objects go only when the new scene is complete, except those that survive scene loads. A background
// load also switches the new scene on in slices; the engine holds its frames meanwhile, so no other
// call comes between them and game time stands still, as within one long frame.
class SceneManager : public EngineSystem {
 public:
  SceneManager(Engine& engine, BuildList list, std::shared_ptr<SceneSource> source);
  ~SceneManager() override;

  static SceneManager& current();
  static SceneManager* currentOrNull() { return current_; }

  static std::shared_ptr<SceneLoad> LoadScene(int buildIndex);
  static std::shared_ptr<SceneLoad> LoadScene(const std::string& name);
  static std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  static std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

  const BuildList& buildList() const { return list_; }
  // Main-thread time spent creating objects per frame during a background load.
  void SetSliceBudgetMicroseconds(int us) { sliceBudgetUs_ = us; }
  int objectsPerSliceStep = 16;
  // Headless runs wait for the worker at the first frame end after a request, so a run's frames do
  // not depend on how fast the machine parses.
  bool waitForWorkers = false;

  void EndFrame() override;
  void HeldFrame() override { EndFrame(); }

 private:
  std::shared_ptr<SceneLoad> Request(const std::string& name, int index, bool async);
  bool Advance(SceneLoad& load, bool allAtOnce);
  void BeginActivation(SceneLoad& load);
  void Complete(SceneLoad& load);
  void Fail(SceneLoad& load, const std::string& error);

  static SceneManager* current_;
  Engine& engine_;
  BuildList list_;
  std::shared_ptr<SceneSource> source_;
  std::vector<std::shared_ptr<SceneLoad>> pending_;
  int sliceBudgetUs_ = 4000;
  int nextSceneId_ = 1;
  int buildingScene_ = 0;
};

}  // namespace engine
