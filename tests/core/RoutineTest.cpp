/*
 * Tests when routines resume, what stops them and when their frames are destroyed. Runner's
 * routines log their progress in a list, chiefly as frame numbers, and Local counts the
 * destructors run for their locals. The fixture steps an engine by hand in frames of 0.1 s, so the
 * expected lists follow from arithmetic. Starting a routine runs it at once up to its first wait,
 * and a frame's Update calls come before its routines resume.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Counts constructions and destructions of a routine's locals; notices destruction while running.
struct Local {
  static inline int alive = 0, destroyed = 0;
  // A routine raises running around its own code, so a frame freed under it shows up in
  // destroyedWhileRunning.
  static inline bool running = false, destroyedWhileRunning = false;
  Local() { ++alive; }
  ~Local() {
    --alive;
    ++destroyed;
    if (running) destroyedWhileRunning = true;
  }
  static void Reset() { alive = destroyed = 0, running = destroyedWhileRunning = false; }
};

class Runner : public Component {
 public:
  std::vector<int64_t> resumes;
  RoutineHandle handle;

  Routine EveryFrame() {
    // The loop never ends, so this guard's destructor runs only when the frame is destroyed from
    // outside.
    Local guard;
    for (;;) {
      co_await NextFrame();
      resumes.push_back(Time::frameCount());
    }
  }
  Routine AfterGameSeconds(float s) {
    co_await WaitForSeconds(s);
    resumes.push_back(Time::frameCount());
  }
  Routine AfterRealSeconds(float s) {
    co_await WaitForSecondsRealtime(s);
    resumes.push_back(Time::frameCount());
  }
  Routine Until(std::shared_ptr<bool> flag) {
    auto raised = WaitUntil([flag] { return *flag; });
    co_await raised;
    resumes.push_back(Time::frameCount());
  }
  Routine StopsItself() {
    Local guard;
    Local::running = true;
    gameObject()->SetActive(false);  // stops this very routine
    resumes.push_back(-1);           // the routine keeps running to its next wait
    Local::running = false;
    co_await NextFrame();
    resumes.push_back(Time::frameCount());
  }
  Routine Immediate(int* n) {
    ++*n;
    co_return;
  }
  Routine ManyImmediate(int* n, int count) {
    for (int i = 0; i < count; ++i) {
      co_await Immediate(n);
    }
    resumes.push_back(Time::frameCount());
  }
  Routine Child(float s) {
    Local guard;
    co_await WaitForSeconds(s);
    // The offset of 100 tells a child's entries from its parent's: in frame 1 the child writes 101
    // and the parent 1.
    resumes.push_back(100 + Time::frameCount());
  }
  Routine Parent() {
    co_await Child(0.1f);
    resumes.push_back(Time::frameCount());
    co_await Child(0.0f);
    resumes.push_back(Time::frameCount());
  }
  Routine Spawner() {
    co_await NextFrame();
    StartCoroutine(AfterGameSeconds(0.0f));
    resumes.push_back(Time::frameCount());
  }
};

struct AsyncFlag : AsyncOperation {
  bool done = false;
  bool isDone() const override { return done; }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { Local::Reset(); }
  Engine engine;
  GameObject* object = GameObject::Create("R");
  Runner* runner = object->AddComponent<Runner>();
  void Frames(int n) { engine.RunFrames(n, 0.1); }
};

// A 0.25 s wait is still open after two frames, at 0.2 s, and ends in frame 3, at 0.3 s.
TEST_F(Routines, WaitsInGameAndRealTime) {
  runner->StartCoroutine(runner->AfterGameSeconds(0.25f));
  Frames(2);
  EXPECT_TRUE(runner->resumes.empty());
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{3}));

  // Paused game time: a game-time wait never ends, a real-time wait does.
  runner->resumes.clear();
  // Frames 4 to 13 add no game time. The real-time wait, started after frame 3, ends in frame 6;
  // the game-time one ends in frame 14, the first that moves game time again.
  Time::SetTimeScale(0.0f);
  runner->StartCoroutine(runner->AfterGameSeconds(0.05f));
  runner->StartCoroutine(runner->AfterRealSeconds(0.25f));
  Frames(10);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{6}));
  Time::SetTimeScale(1.0f);
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{6, 14}));
}

TEST_F(Routines, WaitsForConditionAndAsyncOperation) {
  auto flag = std::make_shared<bool>(false);
  runner->StartCoroutine(runner->Until(flag));
  auto op = std::make_shared<AsyncFlag>();
  struct Waiter : Component {
    bool resumed = false;
    Routine Wait(std::shared_ptr<AsyncOperation> op) {
      co_await WaitFor(op);
      resumed = true;
    }
  };
  Waiter* w = object->AddComponent<Waiter>();
  w->StartCoroutine(w->Wait(op));
  // The flag set after frame 3 frees one routine in frame 4, and the operation finished after
  // frame 4 frees the other in frame 5.
  Frames(3);
  *flag = true;
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{4}));
  EXPECT_FALSE(w->resumed);
  op->done = true;
  Frames(1);
  EXPECT_TRUE(w->resumed);
}

enum class Stop { None, Deactivate, Destroy, Handle, DisableComponent };

struct StopCase {
  Stop how;
  int atFrame;  // the action happens in that frame's frame calls, before routines resume
  std::vector<int64_t> resumes;
  int destroyed;  // locals destroyed after the run
};

class StopActor : public Component {
 public:
  Stop how = Stop::None;
  int atFrame = 0;
  Runner* runner = nullptr;
  void Update() override {
    if (Time::frameCount() != atFrame) return;
    switch (how) {
      case Stop::None: break;
      case Stop::Deactivate: runner->gameObject()->SetActive(false); break;
      case Stop::Destroy: Destroy(runner->gameObject()); break;
      case Stop::Handle: runner->StopCoroutine(runner->handle); break;
      case Stop::DisableComponent: runner->SetEnabled(false); break;
    }
  }
};

// In frame 3 the actor acts before routines resume, so the list ends at 2. Stopped in frame 1 it
// stays empty, yet one local is destroyed, since the start had already run the routine to its
// first wait.
TEST(RoutineStops, TableOfStopsAtFrameK) {
  const StopCase cases[] = {
      {Stop::None, 0, {1, 2, 3, 4, 5}, 0},
      {Stop::Deactivate, 3, {1, 2}, 1},
      {Stop::Destroy, 3, {1, 2}, 1},
      {Stop::Handle, 3, {1, 2}, 1},
      {Stop::Deactivate, 1, {}, 1},
      // Disabling only the component does not stop its routines.
      {Stop::DisableComponent, 2, {1, 2, 3, 4, 5}, 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "how " << static_cast<int>(c.how) << " at frame " << c.atFrame);
    Local::Reset();
    std::vector<int64_t> resumes;
    {
      Engine engine;
      GameObject* target = GameObject::Create("Target");
      Runner* runner = target->AddComponent<Runner>();
      StopActor* actor = GameObject::Create("Actor")->AddComponent<StopActor>();
      actor->how = c.how, actor->atFrame = c.atFrame, actor->runner = runner;
      runner->handle = runner->StartCoroutine(runner->EveryFrame());
      Ref<Runner> alive = runner;
      for (int f = 0; f < 5; ++f) {
        engine.RunFrames(1);
        // Copied after each frame while the runner lives, because in the Destroy case there is no
        // runner left to ask at the end.
        if (alive) resumes = alive->resumes;
      }
      EXPECT_EQ(Local::destroyed, c.destroyed);
      EXPECT_EQ(engine.routineCount(), c.destroyed ? 0u : 1u);
    }
    EXPECT_EQ(resumes, c.resumes);
    EXPECT_EQ(Local::alive, 0);  // the engine's end reclaims the rest
  }
}

TEST_F(Routines, StoppedFromInsideIsReclaimedOnlyAfterItSuspends) {
  runner->StartCoroutine(runner->StopsItself());
  // No frame has run yet, so the -1 shows that the routine went on past its own SetActive(false)
  // inside StartCoroutine.
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{-1}));
  EXPECT_FALSE(Local::destroyedWhileRunning);
  Frames(2);
  EXPECT_EQ(Local::destroyed, 1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{-1}));
}

TEST_F(Routines, StartingAnInactiveObjectsRoutineFails) {
  LogCapture log;
  object->SetActive(false);
  // The refused start gives a handle that tests false, and the coroutine that EveryFrame() had
  // already made must leave no live local.
  EXPECT_FALSE(runner->StartCoroutine(runner->EveryFrame()));
  EXPECT_TRUE(log.Contains("inactive"));
  EXPECT_EQ(Local::alive, 0);
}

// The first child starts before frame 1 and ends its 0.1 s wait in it, which gives 101 and then
// the parent's 1.
TEST_F(Routines, AwaitedChildrenResumeTheirParent) {
  runner->StartCoroutine(runner->Parent());
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{101, 1}));
  Frames(1);
  // The second child's zero wait ends in the next frame; then the parent goes on in that same frame.
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{101, 1, 102, 2}));
  EXPECT_EQ(Local::alive, 0);
}

TEST_F(Routines, StoppingAParentDestroysItsWaitingChild) {
  RoutineHandle h = runner->StartCoroutine(runner->Parent());
  // Parent has no Local of its own, so the one alive belongs to the child it waits for.
  EXPECT_EQ(Local::alive, 1);
  runner->StopCoroutine(h);
  Frames(1);
  EXPECT_EQ(Local::alive, 0);
  EXPECT_TRUE(runner->resumes.empty());
}

// The spawned routine asks for zero seconds but still waits for the next frame, so Spawner writes
// 1 and the other writes 2 a frame later.
TEST_F(Routines, RoutineStartedInsideARoutineRunsOnItsOwn) {
  runner->StartCoroutine(runner->Spawner());
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{1}));
  Frames(1);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{1, 2}));
}

// If a finished child resumed its parent by a nested call, a million awaits would pile up on the
// stack. The single entry 0 shows that the loop ran to its end inside StartCoroutine, before frame
// 1.
TEST_F(Routines, AMillionImmediateChildAwaitsKeepTheStackFlat) {
  int count = 0;
  runner->StartCoroutine(runner->ManyImmediate(&count, 1'000'000));
  EXPECT_EQ(count, 1'000'000);
  EXPECT_EQ(runner->resumes, (std::vector<int64_t>{0}));
}

TEST_F(Routines, ManyRoutinesAtOnce) {
  std::vector<Runner*> runners;
  for (int i = 0; i < 1000; ++i) {
    Runner* r = GameObject::Create("Many")->AddComponent<Runner>();
    r->StartCoroutine(r->AfterGameSeconds(0.05f * static_cast<float>(i % 10)));
    runners.push_back(r);
  }
  Frames(10);
  for (size_t i = 0; i < runners.size(); ++i) {
    ASSERT_EQ(runners[i]->resumes.size(), 1u);
    int64_t k = static_cast<int64_t>(i % 10);
    // For k = 3 the wait is 0.15 s and (3 + 1) / 2 gives frame 2. For k = 0 the max lifts 0 to 1,
    // as a zero wait still ends in the next frame.
    EXPECT_EQ(runners[i]->resumes[0], std::max<int64_t>(1, (k + 1) / 2))
        << i;  // first 0.1 s frame past 0.05 k
  }
  EXPECT_EQ(engine.routineCount(), 0u);
}

// A teardown destroys an object's routine frames after its OnDestroy and in start order, an earlier
// stopped one first, never twice and none left behind.
class Tracer : public Component {
 public:
  static inline std::vector<std::string> log;
  // Lives in the coroutine frame, so its destructor logs the moment the frame is destroyed.
  struct Note {
    std::string text;
    ~Note() { log.push_back(text); }
  };
  Routine Hold(std::string text) {
    Note note{std::move(text)};
    for (;;) co_await NextFrame();
  }
  void OnDestroy() override { log.push_back(gameObject()->name + ".OnDestroy"); }
};

TEST_F(Routines, TeardownDestroysFramesInStartOrderRightAfterTheirObject) {
  Tracer::log.clear();
  std::vector<Tracer*> tracers;
  for (const char* name : {"a", "b", "c"})
    tracers.push_back(GameObject::Create(name)->AddComponent<Tracer>());
  RoutineHandle early = tracers[2]->StartCoroutine(tracers[2]->Hold("c1"));
  tracers[0]->StartCoroutine(tracers[0]->Hold("a1"));
  tracers[1]->StartCoroutine(tracers[1]->Hold("b1"));
  tracers[0]->StartCoroutine(tracers[0]->Hold("a2"));
  Frames(2);
  tracers[2]->StopCoroutine(early);  // stopped, its frame not yet reclaimed
  // a2 was started after b1 but is logged before it: frames go with their object, and start order
  // counts only within one. c1 comes first because it was stopped before the teardown.
  engine.DestroySceneObjects();
  EXPECT_EQ(Tracer::log,
            (std::vector<std::string>{"c1", "a.OnDestroy", "a1", "a2", "b.OnDestroy", "b1", "c.OnDestroy"}));
  EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace

// Frames are recycled by size: a frame freed while others of its size and of the neighbouring sizes
// live (one past the pooled sizes among them) must never be handed out twice or overlap a neighbour.
class Filler : public Component {
 public:
  int corrupt = 0;
  template <size_t N>
  Routine Hold(unsigned char seed) {
    // Used on both sides of the wait, so the bytes live in the coroutine frame and N sets the
    // frame's size.
    std::array<unsigned char, N> bytes;
    bytes.fill(seed);
    for (;;) {
      co_await NextFrame();
      // Checked before the refill, so a write from another frame since the last resume is counted.
      // seed wraps from 255 to 0 in step with the bytes.
      for (unsigned char b : bytes) corrupt += b != seed;
      bytes.fill(++seed);
    }
  }
  template <size_t... N>
  static std::vector<Routine (Filler::*)(unsigned char)> Sizes() {
    return {&Filler::Hold<N>...};
  }
};

TEST_F(Routines, RecycledFramesOfMixedSizesKeepTheirOwnLocals) {
  Filler* f = object->AddComponent<Filler>();
  // Frames a grain of the pool apart, and one too large for it.
  const auto sizes = Filler::Sizes<16, 32, 48, 64, 80, 96, 3000>();
  std::vector<RoutineHandle> live;
  for (int round = 0; round < 6; ++round) {
    // Seventy starts over seven sizes give ten frames of each size per round, and adding the round
    // shifts which size a given i gets.
    for (int i = 0; i < 70; ++i) {
      auto seed = static_cast<unsigned char>(round * 70 + i);
      live.push_back(f->StartCoroutine((f->*sizes[(i + round) % sizes.size()])(seed)));
    }
    Frames(2);
    // Every other one stops, so the next round's frames land in the holes among living ones.
    for (size_t i = round % 2; i < live.size(); i += 2) f->StopCoroutine(live[i]);
    // Leaves just the handles still running, so that live.size() can be compared with
    // routineCount() at the end.
    std::erase_if(live, [&](RoutineHandle h) { return !engine.RoutineRunning(h); });
    Frames(1);
  }
  Frames(3);
  EXPECT_EQ(f->corrupt, 0);
  EXPECT_EQ(engine.routineCount(), live.size());
}
