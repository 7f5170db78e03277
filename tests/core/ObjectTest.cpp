/*
 * Checks the object model through a live engine: hierarchy and poses, component lifecycle,
 * deferred destruction, messages and the change counters. Components record what happens to them,
 * in the shared Journal or in fields of their own, while a test creates objects, changes their
 * state and runs frames. Activation and enable changes call back at once, but Start, the updates
 * and Destroy wait for a frame, so where Frame stands between two steps decides what the expected
 * strings hold. DestroySceneObjects differs in that it clears objects without a frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RegisteredInstance.h"
#include "tests/core/Recorder.h"

using namespace engine;

namespace {

// Compares per component, so a failure shows which axis is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Objects : public ::testing::Test {
 protected:
  // The journal is static and outlives a single test, so lines left by an earlier one must go
  // first.
  void SetUp() override { Journal::lines().clear(); }
  // The framework builds a new fixture for each test, which gives each its own engine.
  // GameObject::Create is not handed an engine, yet the objects it makes turn up in this one.
  Engine engine;
};

TEST_F(Objects, FindSeesOnlyActiveInHierarchy) {
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child");
  child->tag = "Player";
  child->transform()->SetParent(parent->transform());
  EXPECT_EQ(GameObject::Find("Child"), child);
  EXPECT_EQ(GameObject::Find("Parent/Child"), child);
  EXPECT_EQ(GameObject::FindWithTag("Player"), child);
  // Switching off the parent leaves the child's own flag set; the lookups go by the combined state
  // of the whole chain above it.
  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(GameObject::Find("Child"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
  EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Player").empty());
  // Children are found through their parent's transform even when inactive.
  EXPECT_EQ(parent->transform()->Find("Child"), child->transform());
}

TEST_F(Objects, WorldPoseThroughParents) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  a->transform()->SetPosition({10, 0, 0});
  a->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  a->transform()->SetLocalScale({2, 2, 2});
  // Passing false keeps the local values rather than the world pose, and the local position is
  // then set explicitly.
  b->transform()->SetParent(a->transform(), false);
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0)
  // and added to (10, 0, 0), giving x = 12.
  b->transform()->SetLocalPosition({0, 0, 1});
  // Forward of A is world right; scale 2 doubles the offset.
  ExpectNear(b->transform()->position(), {12, 0, 0});
  ExpectNear(b->transform()->forward(), {1, 0, 0});
  ExpectNear(a->transform()->InverseTransformPoint(b->transform()->position()), {0, 0, 1});
  // Moving the parent moves the cached child pose too.
  a->transform()->SetPosition({0, 5, 0});
  ExpectNear(b->transform()->position(), {2, 5, 0});
  // Setting a world position works backwards through the parent. The offset from A is (0, 0, 4),
  // undoing the yaw makes it (-4, 0, 0), and dividing by the scale leaves (-2, 0, 0).
  b->transform()->SetPosition({0, 5, 4});
  ExpectNear(b->transform()->localPosition(), {-2, 0, 0});
}

TEST_F(Objects, ReparentKeepsOrResetsWorldPose) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C");
  p->transform()->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
  c->transform()->SetPosition({5, 0, 0});
  // Passing true holds the world pose still, so the local position has to change to make up for
  // the parent's offset and yaw.
  c->transform()->SetParent(p->transform(), true);
  ExpectNear(c->transform()->position(), {5, 0, 0});
  ExpectNear(c->transform()->eulerAngles(), {0, 0, 0}, 1e-3f);
  Vector3 local = c->transform()->localPosition();
  // With false and no parent, the old local position is taken over unchanged as the world
  // position.
  c->transform()->SetParent(nullptr, false);
  ExpectNear(c->transform()->position(), local);
  EXPECT_EQ(c->transform()->parent(), nullptr);
  EXPECT_EQ(c->transform()->root(), c->transform());
}

TEST_F(Objects, RefusesParentCycle) {
  LogCapture log;
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  b->transform()->SetParent(a->transform());
  // Making a parent of its own descendant, or of itself, would close a loop that walks up to the
  // root could not leave. Both calls return false, change nothing and log one error.
  EXPECT_FALSE(a->transform()->SetParent(b->transform()));
  EXPECT_FALSE(a->transform()->SetParent(a->transform()));
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(Objects, SiblingIndexAndEulerReadBack) {
  GameObject* p = GameObject::Create("P");
  std::vector<GameObject*> kids;
  for (const char* n : {"k0", "k1", "k2"}) {
    kids.push_back(GameObject::Create(n));
    kids.back()->transform()->SetParent(p->transform());
  }
  // The order becomes k2, k0, k1, which moves k0 to index 1.
  kids[2]->transform()->SetSiblingIndex(0);
  EXPECT_EQ(p->transform()->GetChild(0), kids[2]->transform());
  EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);
  kids[2]->transform()->SetAsLastSibling();
  EXPECT_EQ(kids[2]->transform()->GetSiblingIndex(), 2);
  {
    // The inner block limits the capture to this one lookup. With three children, index 3 is the
    // first one past the end, and it gives null and a log line.
    LogCapture log;
    EXPECT_EQ(p->transform()->GetChild(3), nullptr);
    EXPECT_TRUE(log.Contains("out of bounds"));
  }
  // The angles come back wrapped: -10 as 350, -90 as 270 and 370 as 10.
  p->transform()->SetLocalEulerAngles({-10, -90, 370});
  Vector3 e = p->transform()->localEulerAngles();
  ExpectNear(e, {350, 270, 10}, 1e-3f);
}

TEST_F(Objects, LookAtKeepsWorldUp) {
  GameObject* o = GameObject::Create("O");
  o->transform()->SetPosition({0, 0, 0});
  // The target lies up and to the right at 45 degrees, so forward has equal x and y, while right
  // must stay horizontal.
  o->transform()->LookAt(Vector3(10, 10, 0));
  ExpectNear(o->transform()->forward(), Vector3(1, 1, 0).Normalized());
  EXPECT_NEAR(o->transform()->right().y, 0.0f, 1e-5f);  // no roll
  EXPECT_GT(o->transform()->up().y, 0.0f);
}

TEST_F(Objects, LifecycleOrderAcrossALoad) {
  // Objects built inactive and switched on in one go, as a loader does: every Awake/OnEnable
  // happens before any Start.
  GameObject* scene = GameObject::Create("Scene");
  scene->SetActive(false);
  for (const char* n : {"a", "b"}) {
    GameObject* o = GameObject::Create(n);
    o->transform()->SetParent(scene->transform());
    AddRecorder(o, n);
  }
  scene->SetActive(true);
  // A frame of 0.02 seconds is long enough for one fixed step, which runs after the Starts and
  // before the Updates. The frames of length 0.0 in other tests record no FixedUpdate.
  engine.Frame(0.02);
  EXPECT_EQ(
      Journal::Joined(),
      "a.Awake a.OnEnable b.Awake b.OnEnable a.Start b.Start a.FixedUpdate b.FixedUpdate a.Update b.Update "
      "a.LateUpdate b.LateUpdate");
}

TEST_F(Objects, InactiveObjectDefersAwakeAndReactivationNeverRepeatsStart) {
  GameObject* o = GameObject::Create("O");
  o->SetActive(false);
  AddRecorder(o, "r");
  engine.Frame(0.0);
  EXPECT_EQ(Journal::Joined(), "");
  o->SetActive(true);
  engine.Frame(0.0);
  // Off and on again between two frames still calls OnDisable and OnEnable, in that order, but
  // Awake and Start stay at one call.
  o->SetActive(false);
  o->SetActive(true);
  engine.Frame(0.0);
  EXPECT_EQ(Journal::Joined(),
            "r.Awake r.OnEnable r.Start r.Update r.LateUpdate r.OnDisable r.OnEnable r.Update r.LateUpdate");
}

TEST_F(Objects, DeactivatingParentDisablesDescendants) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C");
  c->transform()->SetParent(p->transform());
  Recorder* r = AddRecorder(c, "c");
  engine.Frame(0.0);
  Journal::lines().clear();
  p->SetActive(false);
  EXPECT_FALSE(r->isActiveAndEnabled());
  // This frame must add nothing to the journal, and the full string compared at the end proves it.
  engine.Frame(0.0);
  // Reparenting out from under the inactive parent wakes it again.
  c->transform()->SetParent(nullptr);
  engine.Frame(0.0);
  EXPECT_EQ(Journal::Joined(), "c.OnDisable c.OnEnable c.Update c.LateUpdate");
}

TEST_F(Objects, DisabledComponentGetsNoFrameCalls) {
  GameObject* o = GameObject::Create("O");
  Recorder* r = AddRecorder(o, "r");
  // Adding a component to an active object runs Awake and OnEnable on the spot, so disabling it
  // here records an OnDisable. Start has not run yet and waits until the component is enabled
  // again.
  r->SetEnabled(false);
  engine.Frame(0.0);
  EXPECT_EQ(Journal::Joined(), "r.Awake r.OnEnable r.OnDisable");
  Journal::lines().clear();
  r->SetEnabled(true);
  engine.Frame(0.0);
  EXPECT_EQ(Journal::Joined(), "r.OnEnable r.Start r.Update r.LateUpdate");
}

TEST_F(Objects, DestroyTakesEffectAtEndOfFrameAndEmptiesHandles) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C");
  c->transform()->SetParent(p->transform());
  AddRecorder(p, "p");
  AddRecorder(c, "c");
  // Handles to the child and to its component are taken as well, because destroying the parent has
  // to empty those too.
  Ref<GameObject> pref = p, cref = c;
  Ref<Recorder> rref = c->GetComponent<Recorder>();
  engine.Frame(0.0);
  Journal::lines().clear();
  Destroy(p);
  EXPECT_EQ(GameObject::Find("C"), c);  // still answers until the frame ends
  EXPECT_TRUE(pref);
  engine.Frame(0.0);
  EXPECT_FALSE(pref);
  EXPECT_FALSE(cref);
  EXPECT_FALSE(rref);
  EXPECT_EQ(GameObject::Find("C"), nullptr);
  EXPECT_EQ(engine.objectCount(), 0u);
  // Pending objects still get this frame's calls; children go before their parent.
  EXPECT_EQ(Journal::Joined(),
            "p.Update c.Update p.LateUpdate c.LateUpdate c.OnDisable c.OnDestroy p.OnDisable p.OnDestroy");
}

// Lists the roots it sees while being destroyed, and leaves a new root behind.
class RootWatcher : public Component {
 public:
  // Static, so the names survive the watchers that recorded them; a test has to clear the list
  // before it begins.
  static inline std::vector<std::string> seen;
  void OnDestroy() override {
    std::string names;
    for (GameObject* r : Engine::current().roots()) names += r->name;
    seen.push_back(names);
    // The new root is made after the loop over the roots has ended, so the list does not grow
    // while it is being walked.
    GameObject::Create("n" + gameObject()->name);
  }
};

std::string RootNames(const Engine& engine) {
  std::string names;
  for (GameObject* r : engine.roots()) names += r->name + ",";
  return names;
}

TEST_F(Objects, DestroyedRootsLeaveTheOthersInOrderAndOnDestroySeesOnlyTheLiving) {
  // Objects are destroyed in the order they were asked for: b, d, a. While b goes, the list still
  // reads abcde. It then leaves nb at the end, so d sees acdenb, without b but with a, whose turn
  // has not come.
  RootWatcher::seen.clear();
  std::vector<GameObject*> roots;
  for (const char* name : {"a", "b", "c", "d", "e"}) roots.push_back(GameObject::Create(name));
  roots[1]->AddComponent<RootWatcher>();
  roots[3]->AddComponent<RootWatcher>();
  GameObject* kid = GameObject::Create("k");
  kid->transform()->SetParent(roots[2]->transform());
  Destroy(roots[1]);
  Destroy(roots[3]);
  Destroy(roots[0]);
  engine.Frame(0.0);
  EXPECT_EQ(RootWatcher::seen, (std::vector<std::string>{"abcde", "acdenb"}));
  // With a, b and d gone, c and e close up at the front, and the roots made during destruction
  // follow in the order they were made.
  EXPECT_EQ(RootNames(engine), "c,e,nb,nd,");
  // Sibling indices of roots follow the closed-up list.
  EXPECT_EQ(roots[4]->transform()->GetSiblingIndex(), 1);
  // Losing its parent makes k a root with a place among the roots, so moving it to index 0 pushes
  // e from 1 to 2.
  kid->transform()->SetParent(nullptr);
  kid->transform()->SetSiblingIndex(0);
  EXPECT_EQ(RootNames(engine), "k,c,e,nb,nd,");
  EXPECT_EQ(roots[4]->transform()->GetSiblingIndex(), 2);
  // No watcher is left by now, so nothing adds new roots during this clearing.
  engine.DestroySceneObjects();
  EXPECT_EQ(RootNames(engine), "");
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Objects, DestroyComponentOnlyAndDelayedDestroy) {
  GameObject* o = GameObject::Create("O");
  Recorder* r = AddRecorder(o, "r");
  Ref<Recorder> ref = r;
  // Destroying a component empties its handle and takes it off the object, but the object lives
  // on.
  Destroy(r);
  engine.Frame(0.0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  Ref<GameObject> oref = o;
  Destroy(o, 1.0f);
  // After 59 frames about 0.983 seconds have passed, short of the delay; two more make about
  // 1.017. Checking on both sides of frame 60 keeps rounding in the summed time from deciding the
  // result.
  engine.RunFrames(59, 1.0 / 60);
  EXPECT_TRUE(oref);
  engine.RunFrames(2, 1.0 / 60);
  EXPECT_FALSE(oref);
}

TEST_F(Objects, SurvivesSceneLoad) {
  GameObject* keep = GameObject::Create("Keep");
  GameObject* child = GameObject::Create("KeepChild");
  child->transform()->SetParent(keep->transform());
  GameObject* gone = GameObject::Create("Gone");
  // Marking the child must save the parent as well, or the child would go down with it.
  DontDestroyOnLoad(child);  // applies to the root
  Ref<GameObject> keepRef = keep, goneRef = gone;
  // The unmarked object is gone as soon as this call returns, with no frame needed.
  engine.DestroySceneObjects();
  EXPECT_TRUE(keepRef);
  EXPECT_EQ(GameObject::Find("KeepChild"), child);
  EXPECT_FALSE(goneRef);
}

class Manager : public Component, public RegisteredInstance<Manager> {
 public:
  // Awake runs inside AddComponent on an active object, so the order of creation decides which
  // copy registers first.
  void Awake() override { RegisterInstance(this); }
};

TEST_F(Objects, RegisteredInstanceKeepsTheFirstCopy) {
  Manager* first = GameObject::Create("M1")->AddComponent<Manager>();
  Manager* second = GameObject::Create("M2")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), first);
  engine.Frame(0.0);
  EXPECT_TRUE(Ref<Manager>(second));  // not destroyed either
  // The second copy does not move up when the first is destroyed. The place stays empty until
  // another Awake registers, which the third then does.
  Destroy(first->gameObject());
  engine.Frame(0.0);
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager* third = GameObject::Create("M3")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), third);
}

class Counter : public Component {
 public:
  int hits = 0, lastInt = 0;
  float lastFloat = 0;
  std::string lastText;
  Vector3 lastVector;
  void Ping() { ++hits; }
  void SetInt(int v) { lastInt = v; }
  void SetFloat(float v) { lastFloat = v; }
  void SetText(const std::string& v) { lastText = v; }
  void SetVector(Vector3 v) { lastVector = v; }
  // Ties each message name to a member function; the function's parameter decides which arguments
  // it can take.
  static void Describe(TypeBuilder<Counter>& t) {
    t.Message("Ping", &Counter::Ping)
        .Message("SetInt", &Counter::SetInt)
        .Message("SetFloat", &Counter::SetFloat)
        .Message("SetText", &Counter::SetText)
        .Message("SetVector", &Counter::SetVector);
  }
};

TEST_F(Objects, MessagesReachEveryDeclaringComponent) {
  GameObject* o = GameObject::Create("O");
  Counter* a = o->AddComponent<Counter>();
  Counter* b = o->AddComponent<Counter>();
  // A component without a matching handler is skipped quietly as long as another on the object
  // handles the message.
  AddRecorder(o, "r");  // declares no handler
  LogCapture log;
  o->SendMessage("Ping");
  o->SendMessage("Ping", 5);  // a handler without a parameter ignores the argument
  o->SendMessage("SetInt", 7);
  o->SendMessage("SetFloat", 2.5f);
  // This replaces the earlier 2.5, so finding 3 at the end shows that the int arrived converted.
  o->SendMessage("SetFloat", 3);  // an int argument widens to float
  o->SendMessage("SetText", std::string("LangThis"));
  o->SendMessage("SetVector", Vector3(1, 2, 3));
  EXPECT_EQ(a->hits, 2);
  EXPECT_EQ(b->hits, 2);
  EXPECT_EQ(b->lastInt, 7);
  EXPECT_EQ(b->lastFloat, 3.0f);
  EXPECT_EQ(a->lastText, "LangThis");
  EXPECT_EQ(a->lastVector, Vector3(1, 2, 3));
  EXPECT_EQ(log.Lines().size(), 0u);
  // A message without any handler on the object is a warning, whereas one whose argument cannot be
  // converted is an error and leaves the stored value as it was.
  o->SendMessage("Nobody");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  o->SendMessage("SetInt", std::string("x"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);  // one per receiver that cannot take text
  EXPECT_EQ(a->lastInt, 7);
}

}  // namespace

// Every change to which components an object has, or to whether they are active and enabled, moves
// the components generation; reading does not.
TEST_F(Objects, ComponentChangesMoveTheGeneration) {
  GameObject* p = GameObject::Create("P");
  GameObject* o = GameObject::Create("O");
  Recorder* r = nullptr;
  // The entries run in order on the same objects, so each starts from the state the one before it
  // left. When p is deactivated it has no children yet, and the generation must move even so.
  std::pair<const char*, std::function<void()>> changes[] = {
      {"add", [&] { r = AddRecorder(o, "r"); }},
      {"disable", [&] { r->SetEnabled(false); }},
      {"enable", [&] { r->SetEnabled(true); }},
      {"deactivate parent", [&] { p->SetActive(false); }},
      {"reparent under it", [&] { o->transform()->SetParent(p->transform()); }},
      {"activate parent", [&] { p->SetActive(true); }},
      {"destroy component",
       [&] {
         // Destroy only marks the component, so a frame has to end before the change happens.
         Destroy(r);
         engine.Frame(0.0);
       }},
      {"destroy object",
       [&] {
         AddRecorder(o, "s");
         // Adding the component already moves the generation, so the value is taken after it to
         // show what Destroy does by itself.
         uint64_t added = ComponentsGeneration();
         Destroy(o);
         EXPECT_EQ(ComponentsGeneration(), added);  // it still answers until the frame ends
         engine.Frame(0.0);
       }},
  };
  for (auto& [name, change] : changes) {
    uint64_t before = ComponentsGeneration();
    // An idle frame before each change shows that running the engine does not move the generation.
    engine.Frame(0.0);
    ASSERT_EQ(ComponentsGeneration(), before) << name;
    change();
    EXPECT_NE(ComponentsGeneration(), before) << name;
  }
}

// A transform's pose version moves with every change to its own or an ancestor's pose, including a
// second change before anyone read the first, and stays put while it is only read.
TEST_F(Objects, PoseVersionFollowsChangesAbove) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  GameObject* c = GameObject::Create("C");
  b->transform()->SetParent(a->transform());
  c->transform()->SetParent(b->transform());
  Transform* t = c->transform();
  // The changes build on one another, so their order matters. The last one moves C from B to A and
  // keeps its local values, so the different parent alone accounts for the change.
  std::pair<const char*, std::function<void()>> changes[] = {
      {"own position",
       [&] {
         t->SetPosition({1, 2, 3});
       }},
      {"own rotation",
       [&] {
         t->SetLocalEulerAngles({0, 30, 0});
       }},
      {"own scale",
       [&] {
         t->SetLocalScale({2, 2, 2});
       }},
      {"grandparent",
       [&] {
         a->transform()->SetPosition({5, 0, 0});
       }},
      {"parent, then grandparent unread",
       [&] {
         // Nothing reads the pose between these two changes, so the second one meets a pose that
         // is already out of date.
         b->transform()->SetLocalRotation(Quaternion::Euler({0, 90, 0}));
         a->transform()->SetPosition({7, 0, 0});
       }},
      {"new parent", [&] { t->SetParent(a->transform(), false); }},
  };
  for (auto& [name, change] : changes) {
    // Reads the position first, so that work still pending from the previous change is not counted
    // against this one. Reading the rotation afterwards must leave the version alone.
    t->position();
    uint32_t version = t->poseVersion();
    t->rotation();
    ASSERT_EQ(t->poseVersion(), version) << name;
    change();
    EXPECT_NE(t->poseVersion(), version) << name;
  }
}
