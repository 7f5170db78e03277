#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

// A part of the engine that plugs into the frame: input, physics, rendering, scene loading.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}                       // input is read here
  virtual void PhysicsStep(float /*stepLength*/) {}  // after the physics-step calls of each fixed step
  virtual void Render() {}                           // after the immediate-mode pass
  virtual void EndFrame() {}                         // after end-of-frame destruction (scene changes)
  virtual void HeldFrame() {}                        // the whole of a held frame (see HoldFrames)
  // Work a new scene needs before its first frame (the renderer: shader variants, uploads), a slice
  // of about `budgetUs` at a time; true once there is none left.
  virtual bool WarmUp(int /*budgetUs*/) { return true; }
};

// The world and its frame loop. One engine is current at a time; game code reaches it through the
// static helpers of GameObject, Component and Time.
//
// Frame order: input, fixed steps (physics-step calls, physics step, trigger and collision calls),
// frame calls, routines, late calls, immediate-mode pass, rendering, end-of-frame destruction.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull() { return current_; }

  // Runs one frame that took `realSeconds` of real time.
  void Frame(double realSeconds);
  // Headless runs: `count` frames of a fixed length.
  void RunFrames(int count, double frameSeconds = 1.0 / 60.0);

  // While a holder is set, a frame is nothing but each system's HeldFrame: no component is called and
  // game time stands still, as within one long frame (a scene switching on over several frames).
  void HoldFrames(EngineSystem* holder) { holder_ = holder; }
  bool holding() const { return holder_ != nullptr; }
  // Every system's WarmUp; true once all are done.
  bool WarmUp(int budgetUs) {
    bool done = true;
    for (EngineSystem* s : systems_) done &= s->WarmUp(budgetUs);
    return done;
  }

  void AddSystem(EngineSystem* system) { systems_.push_back(system); }
  void RemoveSystem(EngineSystem* system);

  // Focus and pause notifications from the platform; both reach every component that listens.
  void SetFocus(bool focused);
  void SetApplicationPaused(bool paused);
  void NotifyQuit();
  // Called on focus loss, pause and quit (the store flushes here).
  std::vector<std::function<void()>> onFlush;

  // Destroys every object that does not survive scene loads, at once (between frames), except the
  // objects of the scene `keepScene` (the one replacing them).
  void DestroySceneObjects(int keepScene = -1);
  // Objects created from now on belong to this scene load; returns the previous one.
  int SetCreationScene(int sceneId) {
    int previous = creationScene_;
    creationScene_ = sceneId;
    return previous;
  }
  void SetActiveScene(std::string name, int buildIndex) {
    sceneName_ = std::move(name);
    sceneIndex_ = buildIndex;
  }
  const std::string& activeSceneName() const { return sceneName_; }
  int activeSceneIndex() const { return sceneIndex_; }

  const std::vector<GameObject*>& roots() const {
    CompactRoots();
    return roots_;
  }
  size_t objectCount() const { return objects_.size(); }
  size_t routineCount() const { return routines_.size() - routineTombstones_; }
  GameObject* CreateObject(const std::string& name);
  GameObject* Find(const std::string& name) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  template <typename T>
  T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (o && o->activeInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

  void Destroy(Object* object, float delay);
  // Runs the destruction queue now; only between frames or from loaders, never from a component.
  void ProcessDestroyQueue();

  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(uint64_t id);
  bool RoutineRunning(RoutineHandle h) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void RootChanged(GameObject* o, bool isRoot);
  // A root leaving the list leaves a hole, closed in order before anyone reads the list.
  void CompactRoots() const {
    if (rootHoles_) CloseRootHoles();
  }
  void CloseRootHoles() const;
  void RenumberRoots() const;
  enum List { kUpdateList, kFixedList, kLateList, kGuiList, kListCount };
  struct CallList {
    std::vector<Component*> items;
    int iterating = 0;
    bool holes = false;
  };
  struct RoutineSlot {
    uint64_t id = 0;
    Routine::Handle root;
    Routine::Handle leaf;  // the innermost frame, the one that resumes next
    Component* owner = nullptr;
    int64_t startFrame = 0;
    bool stopped = false;
    // The wait of the routine's innermost frame, copied when it suspends, so that a routine whose time
    // has not come is passed over without reading its frame.
    RoutineWait::Kind wait = RoutineWait::Kind::NextFrame;
    double until = 0;
  };

  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void ListAdd(List list, Component* c);
  void ListRemove(List list, Component* c);
  void RegisterLists(Component* c);
  void UnregisterLists(Component* c);
  void RunList(List list, void (Component::*call)());
  void Compact(List list);
  void FlushStarts();
  void RunRoutines();
  void ResumeChain(size_t index, Routine::Handle h);
  static void NoteWait(RoutineSlot& slot);
  size_t RoutineIndex(uint64_t id) const;
  size_t RoutineIndexAfterResume(size_t index, uint64_t id) const;
  void ReclaimRoutines();
  void DestroyStoppedFrames();
  void StopRoutinesOf(Component* c);
  void DestroyComponentNow(Component* c);
  void DestroyObjectNow(GameObject* o);
  void UnqueueStart(Component* c);
  void ForEachApplicationListener(const std::function<void(Component*)>& fn);

  static Engine* current_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  mutable std::vector<GameObject*> roots_;
  mutable bool rootHoles_ = false;
  CallList lists_[kListCount];
  std::vector<Component*> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Transform*> markStack_;      // Destroy's walk of a subtree
  std::vector<Ref<Transform>> kidStack_;   // DestroyObjectNow's children, each call above its caller's
  std::vector<Ref<Component>> compStack_;  // and components
  struct DelayedDestroy {
    double at;
    Ref<Object> object;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  // In start order, which is id order: resumes walk it in place, look-ups by id bisect it.
  std::vector<RoutineSlot> routines_;
  uint64_t routineReclaims_ = 0;           // counts the compactions that move slots
  std::vector<uint64_t> stoppedRoutines_;  // stopped since their frames were last destroyed
  size_t routineTombstones_ = 0;           // stopped slots whose frames are gone, until compaction
  uint64_t nextRoutineId_ = 1;
  bool routinesToReclaim_ = false;
  double fixedAccumulator_ = 0;
  std::vector<EngineSystem*> systems_;
  EngineSystem* holder_ = nullptr;
  std::string sceneName_;
  int creationScene_ = 0;
  int sceneIndex_ = -1;
  bool objectsRemoved_ = false;
};

}  // namespace engine
