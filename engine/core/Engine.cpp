#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine() {
  assert(!current_ && "one engine at a time");
  current_ = this;
  Time::Reset();
}

Engine::~Engine() {
  for (auto& o : objects_)
    if (o) o->survives_ = false;
  DestroySceneObjects();
  for (RoutineSlot& slot : routines_) slot.stopped = true;
  ReclaimRoutines();
  current_ = nullptr;
}

Engine& Engine::current() {
  assert(current_ && "no engine");
  return *current_;
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
  if (holder_ == system) holder_ = nullptr;
}

// ---- objects -------------------------------------------------------------------------------

GameObject* Engine::CreateObject(const std::string& name) {
  auto owned = std::unique_ptr<GameObject>(new GameObject());
  GameObject* o = owned.get();
  o->name = name;
  o->sceneId_ = creationScene_;
  o->objectSlot_ = objects_.size();
  objects_.push_back(std::move(owned));
  RootChanged(o, true);
  ComponentsChanged();  // a look-up by name may find it now
  return o;
}

GameObject* Engine::Find(const std::string& name) const {
  if (name.find('/') != std::string::npos) {
    // A path from a root: "Root/Child/Grandchild".
    std::string first = name.substr(0, name.find('/'));
    for (GameObject* r : roots())
      if (r->name == first && r->activeSelf())
        if (Transform* t = r->transform()->Find(name.substr(first.size() + 1)))
          if (t->gameObject()->activeInHierarchy()) return t->gameObject();
    return nullptr;
  }
  for (auto& o : objects_)
    if (o && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

void Engine::RootChanged(GameObject* o, bool isRoot) {
  if (isRoot) {
    if (o->rootSlot_ >= 0) return;
    o->rootSlot_ = static_cast<int>(roots_.size());
    roots_.push_back(o);
  } else if (o->rootSlot_ >= 0) {
    roots_[static_cast<size_t>(o->rootSlot_)] = nullptr;
    o->rootSlot_ = -1;
    rootHoles_ = true;
  }
}

void Engine::CloseRootHoles() const {
  std::erase(roots_, nullptr);
  rootHoles_ = false;
  RenumberRoots();
}

void Engine::RenumberRoots() const {
  for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->rootSlot_ = static_cast<int>(i);
}

// ---- lifecycle -----------------------------------------------------------------------------

void Engine::EnableComponent(Component* c) {
  if (c->callbacksEnabled_) return;
  c->callbacksEnabled_ = true;
  if (c->type_->callbacks & kOnEnable) c->OnEnable();
  if (!c->callbacksEnabled_) return;  // disabled again from OnEnable
  if (c->started_) {
    RegisterLists(c);
  } else if (!c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void Engine::DisableComponent(Component* c) {
  if (!c->callbacksEnabled_) return;
  c->callbacksEnabled_ = false;
  UnregisterLists(c);
  if (c->type_->callbacks & kOnDisable) c->OnDisable();
}

void Engine::FlushStarts() {
  // Starts may enable further components; those start in this same flush.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->callbacksEnabled_ || c->started_) continue;
    c->started_ = true;
    if (c->type_->callbacks & kStart) c->Start();
    if (c->callbacksEnabled_) RegisterLists(c);
  }
  startQueue_.clear();
}

void Engine::RegisterLists(Component* c) {
  uint32_t cb = c->type_->callbacks;
  if (cb & kUpdate) ListAdd(kUpdateList, c);
  if (cb & kFixedUpdate) ListAdd(kFixedList, c);
  if (cb & kLateUpdate) ListAdd(kLateList, c);
  if (cb & kOnGUI) ListAdd(kGuiList, c);
}

void Engine::UnregisterLists(Component* c) {
  for (int l = 0; l < kListCount; ++l)
    if (c->listSlot_[l] >= 0) ListRemove(static_cast<List>(l), c);
}

void Engine::ListAdd(List list, Component* c) {
  if (c->listSlot_[list] >= 0) return;
  c->listSlot_[list] = static_cast<int>(lists_[list].items.size());
  lists_[list].items.push_back(c);
}

void Engine::ListRemove(List list, Component* c) {
  CallList& l = lists_[list];
  l.items[c->listSlot_[list]] = nullptr;
  c->listSlot_[list] = -1;
  l.holes = true;
}

void Engine::Compact(List list) {
  CallList& l = lists_[list];
  if (!l.holes || l.iterating) return;
  size_t out = 0;
  for (Component* c : l.items)
    if (c) {
      c->listSlot_[list] = static_cast<int>(out);
      l.items[out++] = c;
    }
  l.items.resize(out);
  l.holes = false;
}

void Engine::RunList(List list, void (Component::*call)()) {
  CallList& l = lists_[list];
  ++l.iterating;
  // Components added during the pass wait for the next one.
  for (size_t i = 0, n = l.items.size(); i < n; ++i)
    if (Component* c = l.items[i]) (c->*call)();
  --l.iterating;
  Compact(list);
}

// ---- the frame -----------------------------------------------------------------------------

void Engine::Frame(double realSeconds) {
  if (!(realSeconds >= 0)) realSeconds = 0;
  if (holder_) {
    Time::realTime_ += realSeconds;
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->HeldFrame();
    return;
  }
  Time::unscaledDeltaTime_ = static_cast<float>(realSeconds);
  Time::realTime_ += realSeconds;
  // A long stall (suspend, debugger, slow load) is capped and never caught up.
  double dt = std::min(realSeconds, static_cast<double>(Time::maximumDeltaTime_)) * Time::timeScale_;
  Time::deltaTime_ = static_cast<float>(dt);
  Time::time_ += dt;
  ++Time::frameCount_;

  for (EngineSystem* s : systems_) s->BeginFrame();
  FlushStarts();

  fixedAccumulator_ += dt;
  int steps = 0;
  while (fixedAccumulator_ + 1e-9 >= Time::fixedDeltaTime_ && steps < Time::maxStepsPerFrame_) {
    float step = Time::fixedDeltaTime_;
    Time::inFixedStep_ = true;
    Time::fixedTime_ += step;
    RunList(kFixedList, &Component::FixedUpdate);
    for (EngineSystem* s : systems_) s->PhysicsStep(step);
    Time::inFixedStep_ = false;
    fixedAccumulator_ -= step;
    ++steps;
    FlushStarts();
  }
  if (steps == Time::maxStepsPerFrame_ && fixedAccumulator_ >= Time::fixedDeltaTime_) fixedAccumulator_ = 0;
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  RunList(kUpdateList, &Component::Update);
  RunRoutines();
  FlushStarts();
  RunList(kLateList, &Component::LateUpdate);
  RunList(kGuiList, &Component::OnGUI);
  for (EngineSystem* s : systems_) s->Render();

  if (!delayedDestroys_.empty()) {
    auto due = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                     [](const DelayedDestroy& d) { return d.at > Time::time_; });
    for (auto it = due; it != delayedDestroys_.end(); ++it)
      if (Object* o = it->object.get()) Destroy(o, 0);
    delayedDestroys_.erase(due, delayedDestroys_.end());
  }
  ProcessDestroyQueue();
  ReclaimRoutines();
  for (EngineSystem* s : systems_) s->EndFrame();
}

void Engine::RunFrames(int count, double frameSeconds) {
  for (int i = 0; i < count; ++i) Frame(frameSeconds);
}

// ---- destruction ---------------------------------------------------------------------------

void Engine::Destroy(Object* object, float delay) {
  if (!object || object->destroyPending_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({Time::time_ + delay, Ref<Object>(object)});
    return;
  }
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("a transform cannot be destroyed; destroy its object");
    return;
  }
  object->destroyPending_ = true;
  if (auto* o = dynamic_cast<GameObject*>(object)) {
    // The whole subtree answers as pending from now on.
    std::vector<Transform*>& stack = markStack_;
    stack.assign(1, o->transform());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->gameObject()->destroyPending_ = true;
      for (auto& c : t->gameObject()->components_) c->destroyPending_ = true;
      for (Transform* k : t->children()) stack.push_back(k);
    }
  }
  destroyQueue_.push_back(Ref<Object>(object));
}

void Engine::ProcessDestroyQueue() {
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (auto& ref : batch) {
      Object* o = ref.get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyObjectNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
  if (objectsRemoved_) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->objectSlot_ = i;
    objectsRemoved_ = false;
  }
  CompactRoots();
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* owner = c->gameObject_;
  if (!owner) return;
  DisableComponent(c);
  StopRoutinesOf(c);
  if (c->awoken_ && (c->type_->callbacks & kOnDestroy)) c->OnDestroy();
  UnregisterLists(c);
  UnqueueStart(c);
  DestroyStoppedFrames();  // the routines' locals go before the component they may point into
  auto& comps = owner->components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
  if (it != comps.end()) comps.erase(it);
  ComponentsChanged();
}

// Only a component still waiting for its Start sits in the queue; the others need no scan.
void Engine::UnqueueStart(Component* c) {
  if (c->startQueued_)
    std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
}

void Engine::DestroyObjectNow(GameObject* o) {
  // Children first, so a parent outlives the components below it. The handles that guard against
  // callbacks changing the lists sit on stacks shared by the whole teardown, each call above its
  // caller's part, so a scene's objects do not each allocate lists of their own.
  if (const auto& children = o->transform_.children(); !children.empty()) {
    const size_t base = kidStack_.size();
    kidStack_.insert(kidStack_.end(), children.begin(), children.end());
    for (size_t i = base, n = kidStack_.size(); i < n; ++i)
      if (Transform* t = kidStack_[i].get()) DestroyObjectNow(t->gameObject());
    kidStack_.resize(base);
  }
  bool active = o->activeInHierarchy();
  const size_t base = compStack_.size();
  compStack_.insert(compStack_.end(), o->components_.begin(), o->components_.end());
  const size_t end = compStack_.size();
  for (size_t i = base; i < end; ++i)
    if (Component* c = compStack_[i].get()) {
      if (active) DisableComponent(c);
      StopRoutinesOf(c);
    }
  for (size_t i = base; i < end; ++i)
    if (Component* c = compStack_[i].get())
      if (c->awoken_ && (c->type_->callbacks & kOnDestroy)) c->OnDestroy();
  for (size_t i = base; i < end; ++i)
    if (Component* c = compStack_[i].get()) {
      UnregisterLists(c);
      UnqueueStart(c);
    }
  compStack_.resize(base);
  DestroyStoppedFrames();
  // Children created by OnDestroy go with it.
  for (Transform* t : std::vector<Transform*>(o->transform_.children())) DestroyObjectNow(t->gameObject());
  if (o->transform_.parent_)
    o->transform_.RemoveFromParent();
  else
    RootChanged(o, false);
  o->components_.clear();
  ComponentsChanged();
  // Free it now so handles read as empty at once; the empty slot is compacted after the queue.
  objects_[o->objectSlot_].reset();
  objectsRemoved_ = true;
}

void Engine::DestroySceneObjects(int keepScene) {
  for (GameObject* r : std::vector<GameObject*>(roots()))
    if (!r->survives_ && r->sceneId_ != keepScene) Destroy(r, 0);
  delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                        [](const DelayedDestroy& d) { return !d.object; }),
                         delayedDestroys_.end());
  ProcessDestroyQueue();
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (routine.done()) return {};
  if (!owner || owner->destroyPending_ || !owner->gameObject_->activeInHierarchy()) {
    Log::Error("routine not started: \"", owner ? owner->gameObject_->name : std::string("?"),
               "\" is inactive or destroyed");
    return {};
  }
  uint64_t id = nextRoutineId_++;
  RoutineSlot& slot = routines_.emplace_back();
  slot.id = id;
  slot.root = routine.Release();
  slot.owner = owner;
  slot.startFrame = Time::frameCount_;
  owner->routines_.push_back(id);
  // Runs at once until its first wait.
  ResumeChain(routines_.size() - 1, slot.root);
  return {id};
}

size_t Engine::RoutineIndex(uint64_t id) const {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const RoutineSlot& s, uint64_t v) { return s.id < v; });
  return it != routines_.end() && it->id == id ? static_cast<size_t>(it - routines_.begin())
                                               : routines_.size();
}

// A resumed routine may start others (the list grows) or cause a reclaim (slots move).
size_t Engine::RoutineIndexAfterResume(size_t index, uint64_t id) const {
  return index < routines_.size() && routines_[index].id == id ? index : RoutineIndex(id);
}

void Engine::StopRoutine(uint64_t id) {
  size_t i = RoutineIndex(id);
  if (i == routines_.size() || routines_[i].stopped) return;
  routines_[i].stopped = true;
  routinesToReclaim_ = true;
  stoppedRoutines_.push_back(id);
  if (Component* c = routines_[i].owner) std::erase(c->routines_, id);
}

bool Engine::RoutineRunning(RoutineHandle h) const {
  size_t i = RoutineIndex(h.id);
  return i != routines_.size() && !routines_[i].stopped;
}

void Engine::StopRoutinesOf(Component* c) {
  // Taken out first, so each stop does not search the list it is emptying.
  std::vector<uint64_t> ids;
  ids.swap(c->routines_);
  for (uint64_t id : ids) StopRoutine(id);
}

namespace {
// Waits are given in float seconds; without a little slack, 0.1 s would end one frame late after
// exactly 0.1 s of 0.1 s frames.
constexpr double kWaitSlack = 1e-5;
constexpr size_t kRoutinePrefetch = 16;

bool WaitSatisfied(const RoutineWait& w) {
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    case RoutineWait::Kind::GameTime: return Time::time() + kWaitSlack >= w.until;
    case RoutineWait::Kind::RealTime: return Time::realtimeSinceStartup() + kWaitSlack >= w.until;
    case RoutineWait::Kind::Condition: return !w.condition || !*w.condition || (*w.condition)();
  }
  return true;
}
}  // namespace

void Engine::ResumeChain(size_t index, Routine::Handle h) {
  const uint64_t id = routines_[index].id;
  h.resume();
  // A finished child hands control back to its parent here, not from inside the child, so the
  // stack stays flat however long the chain of awaits.
  for (;;) {
    index = RoutineIndexAfterResume(index, id);
    if (index == routines_.size()) return;
    RoutineSlot& slot = routines_[index];
    if (slot.stopped) return;
    if (!h.done()) return NoteWait(slot);
    Routine::Handle parent = h.promise().parent;
    if (!parent) {
      slot.stopped = true;
      routinesToReclaim_ = true;
      stoppedRoutines_.push_back(id);
      if (slot.owner) std::erase(slot.owner->routines_, slot.id);
      return;
    }
    parent.promise().child = {};
    h = parent;
    h.resume();
  }
}

void Engine::NoteWait(RoutineSlot& slot) {
  Routine::Handle leaf = slot.root;
  while (leaf.promise().child) leaf = leaf.promise().child;
  slot.leaf = leaf;
  slot.wait = leaf.promise().wait.kind;
  slot.until = leaf.promise().wait.until;
}

namespace {
// Whether a routine's time has come by its slot alone; a condition is checked on its frame.
bool Due(RoutineWait::Kind wait, double until) {
  switch (wait) {
    case RoutineWait::Kind::GameTime: return Time::time() + kWaitSlack >= until;
    case RoutineWait::Kind::RealTime: return Time::realtimeSinceStartup() + kWaitSlack >= until;
    default: return true;
  }
}
}  // namespace

void Engine::RunRoutines() {
  if (!routines_.empty()) {
    const uint64_t lastId = routines_.back().id;  // routines started during the pass wait
    for (size_t i = 0; i < routines_.size() && routines_[i].id <= lastId; ++i) {
      // The frames and their components lie all over the heap: ask for those a few slots ahead early,
      // so a frame with many routines waits on memory once rather than once per routine. A frame spans
      // two lines; of the component, the engine reads nothing, its routine the fields of its own class,
      // which begin after the base.
      if (i + kRoutinePrefetch < routines_.size()) {
        const RoutineSlot& ahead = routines_[i + kRoutinePrefetch];
        if (!ahead.stopped && Due(ahead.wait, ahead.until)) {
          const char* frame = static_cast<const char*>(ahead.leaf.address());
          __builtin_prefetch(frame);
          __builtin_prefetch(frame + 64);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead.owner) + sizeof(Component));
        }
      }
      RoutineSlot& slot = routines_[i];
      if (slot.stopped || slot.startFrame == Time::frameCount_ || !Due(slot.wait, slot.until)) continue;
      Routine::Handle leaf = slot.leaf;
      if (slot.wait == RoutineWait::Kind::Condition && !WaitSatisfied(leaf.promise().wait)) continue;
      const uint64_t id = slot.id;
      const uint64_t reclaims = routineReclaims_;
      ResumeChain(i, leaf);
      // Slots moved: carry on from the first one after this routine.
      if (routineReclaims_ != reclaims)
        i = static_cast<size_t>(std::upper_bound(routines_.begin(), routines_.end(), id,
                                                 [](uint64_t v, const RoutineSlot& s) { return v < s.id; }) -
                                routines_.begin()) -
            1;
    }
  }
  ReclaimRoutines();
}

void Engine::ReclaimRoutines() {
  if (!routinesToReclaim_ && routineTombstones_ == 0) return;
  routinesToReclaim_ = false;
  stoppedRoutines_.clear();
  routineTombstones_ = 0;
  std::vector<Routine::Handle> dead;
  std::erase_if(routines_, [&](const RoutineSlot& s) {
    if (!s.stopped) return false;
    if (s.root) dead.push_back(s.root);
    return true;
  });
  ++routineReclaims_;
  // Destroying a frame runs its locals' destructors, which may stop or start routines.
  for (Routine::Handle h : dead) h.destroy();
}

// The frames of the routines stopped so far, in start order like a reclaim, without moving the
// slots: a teardown does this once per object and must not walk every routine each time.
void Engine::DestroyStoppedFrames() {
  if (stoppedRoutines_.empty()) return;
  routinesToReclaim_ = false;
  std::vector<uint64_t> ids;
  ids.swap(stoppedRoutines_);
  std::sort(ids.begin(), ids.end());
  std::vector<Routine::Handle> dead;
  for (uint64_t id : ids) {
    size_t i = RoutineIndex(id);
    if (i == routines_.size() || !routines_[i].root) continue;
    dead.push_back(routines_[i].root);
    routines_[i].root = {};
    ++routineTombstones_;
  }
  // Destroying a frame runs its locals' destructors, which may stop or start routines.
  for (Routine::Handle h : dead) h.destroy();
}

// ---- application events --------------------------------------------------------------------

void Engine::ForEachApplicationListener(const std::function<void(Component*)>& fn) {
  std::vector<Ref<Component>> listeners;
  for (auto& o : objects_)
    if (o && o->activeInHierarchy())
      for (auto& c : o->components_)
        if (c->callbacksEnabled_ && (c->type_->callbacks & kApplication)) listeners.emplace_back(c.get());
  for (auto& ref : listeners)
    if (Component* c = ref.get()) fn(c);
}

void Engine::SetFocus(bool focused) {
  Application::SetFocused(focused);
  ForEachApplicationListener([focused](Component* c) { c->OnApplicationFocus(focused); });
  if (!focused)
    for (auto& f : onFlush) f();
}

void Engine::SetApplicationPaused(bool paused) {
  ForEachApplicationListener([paused](Component* c) { c->OnApplicationPause(paused); });
  if (paused)
    for (auto& f : onFlush) f();
}

void Engine::NotifyQuit() {
  ForEachApplicationListener([](Component* c) { c->OnApplicationQuit(); });
  for (auto& f : onFlush) f();
}

}  // namespace engine
