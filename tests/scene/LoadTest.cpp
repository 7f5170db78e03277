/*
 * Loads scenes and templates from text the tests write, and checks the objects that result and the
 * order in which they wake. ParseScene turns the text into a description, and a SceneBuilder makes
 * the objects from it in steps, with Preload called before anything wakes. Life logs its Awake,
 * OnEnable and Start calls to a journal shared by its instances, and Preloader notes what it finds
 * in a static list. Dump turns a tree into text, so that two builds can be compared.
 */
#include <thread>

#include "tests/scene/SceneFixture.h"

using namespace engine;
using namespace scenetest;

namespace {

// Rotations pass through quaternions and positions through parent transforms, so values come back
// with rounding, which 1e-4 absorbs at the sizes used here.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// One line per object, depth first: enough to tell two builds apart.
void Dump(GameObject* o, std::string& out, int depth = 0) {
  // A line reads like "  Left Kinds[3 -]": two spaces per level, the name, then each component's
  // type name. A Kinds also shows its count and the name of the object it refers to, or "-" for
  // none.
  out += std::string(depth * 2, ' ') + o->name + (o->activeSelf() ? "" : " (off)");
  for (auto& c : o->components()) {
    out += " " + c->type().name;
    if (auto* k = dynamic_cast<Kinds*>(c.get()))
      out += "[" + std::to_string(k->count) + " " + (k->object ? k->object->name : "-") + "]";
  }
  out += "\n";
  for (Transform* t : o->transform()->children()) Dump(t->gameObject(), out, depth + 1);
}
std::string Dump(const std::vector<GameObject*>& roots) {
  std::string out;
  for (GameObject* r : roots) Dump(r, out);
  return out;
}

TEST_F(SceneFiles, EveryFieldKindReachesTheComponent) {
  Template("Crate", R"({"name": "Crate"})");
  Write("sounds/horn.ogg", "");
  // The text mixes the forms a value may take: a layer as number or name, a curve key as [time,
  // value] or as an object, a reference as a bare id or as {"ref": ...}, with or without a
  // component type. `anchor` refers to the object that holds it, and `tint` leaves out alpha,
  // which is filled in as 1.
  auto roots = Load(R"({"objects": [
    {"name": "Holder", "id": "holder", "tag": "Player", "layer": 9, "position": [1, 2, 3],
     "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "Kinds", "fields": {
       "flag": true, "count": -7, "speed": 2.5, "label": "hi", "mode": "Fast",
       "size": [1, 2], "offset": [3, 4, 5], "turn": [0, 90, 0], "tint": [0.5, 0.25, 1],
       "curve": [[1, 10], {"time": 0, "value": 2, "inTangent": 1, "outTangent": 3}],
       "counts": [1, 2, 3], "modes": ["Slow", "Normal"], "points": [[1, 0, 0], [0, 1, 0]],
       "object": {"ref": "other"}, "anchor": {"ref": "holder"}, "target": "other",
       "targets": ["other", {"ref": "other", "component": "Target"}],
       "spawn": {"template": "Crate"}, "sound": {"asset": "sounds/horn.ogg"}}}]},
    {"name": "Other", "id": "other", "layer": "Vehicle",
     "components": [{"type": "Target", "fields": {"value": 4}}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  GameObject* holder = roots[0];
  EXPECT_EQ(holder->tag, "Player");
  EXPECT_EQ(holder->layer, 9);
  EXPECT_EQ(roots[1]->layer, 8);  // by its name
  ExpectNear(holder->transform()->position(), {1, 2, 3});
  ExpectNear(holder->transform()->eulerAngles(), {0, 90, 0});
  ExpectNear(holder->transform()->localScale(), {2, 2, 2});

  auto* k = holder->GetComponent<Kinds>();
  ASSERT_NE(k, nullptr);
  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->count, -7);
  EXPECT_FLOAT_EQ(k->speed, 2.5f);
  EXPECT_EQ(k->label, "hi");
  EXPECT_EQ(k->mode, Mode::Fast);
  EXPECT_EQ(k->size, Vector2(1, 2));
  EXPECT_EQ(k->offset, Vector3(3, 4, 5));
  ExpectNear(k->turn.eulerAngles(), {0, 90, 0});
  EXPECT_EQ(k->tint, Color(0.5f, 0.25f, 1, 1));
  ASSERT_EQ(k->curve.length(), 2);  // keys sorted by time
  // The file gives the key at time 1 first, so index 0 is the one written as an object.
  EXPECT_FLOAT_EQ(k->curve[0].value, 2);
  EXPECT_FLOAT_EQ(k->curve[0].outTangent, 3);
  EXPECT_FLOAT_EQ(k->curve[1].value, 10);
  EXPECT_EQ(k->counts, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(k->modes, (std::vector<Mode>{Mode::Slow, Mode::Normal}));
  EXPECT_EQ(k->points, (std::vector<Vector3>{{1, 0, 0}, {0, 1, 0}}));
  Target* target = roots[1]->GetComponent<Target>();
  EXPECT_EQ(target->value, 4);
  EXPECT_EQ(k->object.get(), roots[1]);
  EXPECT_EQ(k->anchor.get(), holder->transform());
  // `target` and `object` were given the same id; the type of the field decides whether the object
  // itself or its Target is stored.
  EXPECT_EQ(k->target.get(), target);
  ASSERT_EQ(k->targets.size(), 2u);
  EXPECT_EQ(k->targets[1].get(), target);
  EXPECT_EQ(k->spawn.name, "Crate");
  EXPECT_EQ(k->sound.path, "sounds/horn.ogg");

  const auto& lookups = TypeOf<Kinds>().lookups;
  ASSERT_EQ(lookups.size(), 3u);
  EXPECT_EQ(lookups[0].kind, RuntimeLookup::Object);
  EXPECT_EQ(lookups[0].name, "GameCanvas");
  EXPECT_EQ(lookups[1].kind, RuntimeLookup::Tag);
  EXPECT_EQ(lookups[2].index, 2);
}

TEST_F(SceneFiles, ReferencesResolveWhateverTheOrder) {
  // References match ids, not names: `early` is the id of the last root, which is named Named,
  // while the first root is named Early and has no id. `plain` is the id of a component.
  // References point both ahead and back in the file.
  auto roots = Load(R"({"objects": [
    {"name": "Early", "components": [{"type": "Kinds", "fields": {
       "object": {"ref": "late"}, "target": "late", "targets": ["special", "late"]}}]},
    {"name": "Late", "id": "late", "components": [{"type": "Other"}, {"type": "Target", "id": "plain"}],
     "children": [{"name": "Back", "components": [{"type": "Kinds", "fields": {
       "object": {"ref": "early"}, "target": {"ref": "plain"}, "anchor": null}}]}]},
    {"name": "Special", "id": "special", "components": [{"type": "SpecialTarget"}]},
    {"name": "Named", "id": "early"}]})");
  ASSERT_EQ(roots.size(), 4u);
  auto* early = roots[0]->GetComponent<Kinds>();
  EXPECT_EQ(early->object.get(), roots[1]);
  // The first component that is a Target, skipping Other.
  EXPECT_EQ(early->target.get(), roots[1]->GetComponent<Target>());
  // A derived type satisfies a reference to its base.
  EXPECT_EQ(early->targets[0].get(), roots[2]->GetComponent<SpecialTarget>());
  auto* back = roots[1]->transform()->GetChild(0)->gameObject()->GetComponent<Kinds>();
  EXPECT_EQ(back->object.get(), roots[3]);
  EXPECT_EQ(back->target.get(), roots[1]->GetComponent<Target>());
  EXPECT_FALSE(back->anchor);
}

TEST_F(SceneFiles, TemplateInstanceTakesOverridesAndExtraChildren) {
  // The template refers to its own child; each instance must get its own.
  Template("Truck", R"({"name": "Truck", "components": [{"type": "Kinds", "fields": {
      "count": 1, "object": {"ref": "cab"}}}],
    "children": [{"name": "Cab", "id": "cab", "children": [
      {"name": "Lamp", "components": [{"type": "Kinds", "fields": {"label": "dim"}}]}]}]})");
  // An override key is a path of child names, then component.field: "Cab/Lamp/Kinds.label" is on
  // Lamp under Cab, "Kinds.count" on the instance's own root. The id `cab` exists in both
  // instances without being a duplicate, because a template's ids are resolved within each
  // instance.
  auto roots = Load(R"({"objects": [
    {"template": "Truck", "name": "Red", "position": [5, 0, 0],
     "overrides": {"Kinds.count": 5, "Kinds.spring.damping": 7, "Cab/Lamp/Kinds.label": "bright",
                   "Cab/Lamp/Kinds.object": {"ref": "blue"}},
     "children": [{"name": "Flag"}]},
    {"template": "Truck", "id": "blue", "active": false}]})");
  ASSERT_EQ(roots.size(), 2u);
  GameObject* red = roots[0];
  GameObject* blue = roots[1];
  EXPECT_EQ(red->name, "Red");
  EXPECT_EQ(blue->name, "Truck");
  EXPECT_FALSE(blue->activeSelf());
  ExpectNear(red->transform()->position(), {5, 0, 0});
  EXPECT_EQ(red->GetComponent<Kinds>()->count, 5);
  EXPECT_EQ(blue->GetComponent<Kinds>()->count, 1);
  EXPECT_EQ(red->GetComponent<Kinds>()->spring.damping, 7);  // a member of a struct field, by its dotted name
  EXPECT_EQ(red->GetComponent<Kinds>()->spring.stiffness, 1);
  EXPECT_EQ(blue->GetComponent<Kinds>()->spring.damping, 1);
  EXPECT_EQ(red->GetComponent<Kinds>()->object.get(), red->transform()->Find("Cab")->gameObject());
  EXPECT_EQ(blue->GetComponent<Kinds>()->object.get(), blue->transform()->Find("Cab")->gameObject());
  auto* lamp = red->transform()->Find("Cab/Lamp")->gameObject()->GetComponent<Kinds>();
  EXPECT_EQ(lamp->label, "bright");
  EXPECT_EQ(lamp->object.get(), blue);  // an override's reference names an id of the scene
  EXPECT_EQ(blue->transform()->Find("Cab/Lamp")->gameObject()->GetComponent<Kinds>()->label, "dim");
  ASSERT_EQ(red->transform()->childCount(), 2);
  // Children given on the instance come after those of the template, so Cab stays at index 0.
  EXPECT_EQ(red->transform()->GetChild(1)->gameObject()->name, "Flag");
}

TEST_F(SceneFiles, TemplatesNest) {
  Template("Wheel", R"({"name": "Wheel", "components": [{"type": "Kinds", "fields": {"count": 1}}]})");
  Template("Axle", R"({"name": "Axle", "children": [
    {"template": "Wheel", "name": "Left", "position": [-1, 0, 0]},
    {"template": "Wheel", "name": "Right", "position": [1, 0, 0], "overrides": {"Kinds.count": 2}}]})");
  // The outermost setting wins. Left gets 1 from Wheel, then 3 from Trailer; Right gets 1 from
  // Wheel, 2 from Axle, then 4 from the scene. The name follows the same rule, so Axle's root ends
  // up as Trailer.
  Template("Trailer", R"({"template": "Axle", "name": "Trailer", "overrides": {"Left/Kinds.count": 3}})");
  auto roots = Load(R"({"objects": [{"template": "Trailer", "overrides": {"Right/Kinds.count": 4}}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(Dump(roots), "Trailer\n  Left Kinds[3 -]\n  Right Kinds[4 -]\n");
  ExpectNear(roots[0]->transform()->Find("Left")->position(), {-1, 0, 0});
}

TEST_F(SceneFiles, InstantiateNamesTheCloneAndRunsTheLifecycle) {
  Template("Spark", R"({"name": "Spark", "components": [{"type": "Life", "fields": {"label": "root"}}],
    "children": [{"name": "Glow", "components": [{"type": "Life", "fields": {"label": "child"}}]}]})");
  GameObject* holder = GameObject::Create("Holder");
  holder->transform()->SetPosition({10, 0, 0});
  // The position is in world space although a parent is given. Taken as local to Holder at (10, 0,
  // 0), it would come out as (20, 1, 0) below.
  GameObject* clone = Instantiate(TemplateRef{"Spark", root.string()}, {10, 1, 0},
                                  Quaternion::Euler(0, 90, 0), holder->transform());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name, "Spark(Clone)");
  EXPECT_EQ(clone->transform()->parent(), holder->transform());
  ExpectNear(clone->transform()->position(), {10, 1, 0});
  ExpectNear(clone->transform()->eulerAngles(), {0, 90, 0});
  EXPECT_TRUE(clone->activeInHierarchy());
  // The root gets both Awake and OnEnable before the child gets Awake, all within Instantiate.
  // Start waits for the next frame and adds one entry for each of the two components, hence 6.
  EXPECT_EQ(Life::journal(),
            (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  engine.RunFrames(1);
  EXPECT_EQ(Life::journal().size(), 6u);
  EXPECT_EQ(Life::journal()[4], "root.Start");

  EXPECT_EQ(Instantiate(TemplateRef{"Ghost", root.string()}, {}, {}), nullptr);
}

// Notes at Preload what its object's other component holds and whether anything woke yet.
class Preloader : public Component {
 public:
  // Static, so it outlives the components and the test that made them, and has to be cleared
  // before use.
  static inline std::vector<std::string> seen;
  void Preload() override {
    Target* t = GetComponent<Target>();
    seen.push_back(gameObject()->name + " " + std::to_string(t ? t->value : -1) + " " +
                   std::to_string(Life::journal().size()) +
                   (gameObject()->activeInHierarchy() ? " on" : " off"));
  }
};

// Preload comes once per component built from a file, after every field of its object is written
// (the component after it included) and before any object of the load wakes.
TEST_F(SceneFiles, PreloadSeesTheWholeObjectBeforeAnythingWakes) {
  RegisterComponent<Preloader>();
  Preloader::seen.clear();
  Write("scenes/Test.scene.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Preloader"}, {"type": "Target", "fields": {"value": 4}},
                                 {"type": "Life", "fields": {"label": "a"}}],
     "children": [{"name": "B", "components": [{"type": "Preloader"}, {"type": "Target", "fields": {"value": 9}}]}]}]})");
  ParseResult parsed = ParseScene(root / "scenes/Test.scene.json", root);
  ASSERT_TRUE(parsed) << parsed.error;
  SceneBuilder sliced(parsed.description);
  // The smallest budget gives the builder every chance to stop between two components, where a
  // Preload that came too early would miss the value of the Target after it.
  while (!sliced.Step(1)) {
  }
  // An entry reads name, Target value (-1 without a Target), journal length, state. "A 4 0 off"
  // means the value from the file is there, no Life call has been made and the object is still
  // inactive.
  EXPECT_EQ(Preloader::seen, (std::vector<std::string>{"A 4 0 off", "B 9 0 off"}));
  // No Activate call is needed: without a Placement that defers it, the Step that finishes the
  // build also wakes the objects.
  EXPECT_EQ(Life::journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  engine.RunFrames(1);
  EXPECT_EQ(Preloader::seen.size(), 2u);
}

// Switching a loaded scene on one object a step calls Awake and OnEnable in the order of switching it
// on at once: depth first, each object's components in order, inactive branches left asleep.
TEST_F(SceneFiles, ActivationInStepsKeepsTheOrderOfOneActivation) {
  Write("scenes/Test.scene.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Life", "fields": {"label": "a1"}}, {"type": "Life", "fields": {"label": "a2"}}],
     "children": [{"name": "B", "components": [{"type": "Life", "fields": {"label": "b"}}],
                   "children": [{"name": "C", "components": [{"type": "Life", "fields": {"label": "c"}}]}]},
                  {"name": "Off", "active": false, "components": [{"type": "Life", "fields": {"label": "off"}}],
                   "children": [{"name": "Under", "components": [{"type": "Life", "fields": {"label": "under"}}]}]},
                  {"name": "D", "components": [{"type": "Life", "fields": {"label": "d"}}]}]},
    {"name": "Asleep", "active": false, "components": [{"type": "Life", "fields": {"label": "asleep"}}]},
    {"name": "E", "components": [{"type": "Life", "fields": {"label": "e"}}]}]})");
  ParseResult parsed = ParseScene(root / "scenes/Test.scene.json", root);
  ASSERT_TRUE(parsed) << parsed.error;
  Placement deferred;
  // With this set, Step finishes without waking anything, and the test chooses how to activate.
  deferred.deferActivation = true;
  std::vector<std::vector<std::string>> journals;
  // Both passes build from the same parsed description, so a builder must not use it up. The
  // journal is cleared and the objects destroyed so that the passes do not mix.
  for (bool inSteps : {true, false}) {
    Life::journal().clear();
    SceneBuilder builder(parsed.description, deferred);
    while (!builder.Step(1000)) {
    }
    if (inSteps) {
      int steps = 0;
      while (!builder.ActivateStep(1)) ++steps;
      // Five objects are active all the way up: A, B, C, D and E. At one object a call, at least
      // four calls must report work left before the last one.
      EXPECT_GE(steps, 4);
    } else {
      builder.Activate();
    }
    EXPECT_TRUE(builder.done());
    journals.push_back(Life::journal());
    engine.DestroySceneObjects();
  }
  EXPECT_EQ(journals[0], (std::vector<std::string>{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable",
                                                   "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable",
                                                   "d.Awake", "d.OnEnable", "e.Awake", "e.OnEnable"}));
  EXPECT_EQ(journals[1], journals[0]);
}

TEST_F(SceneFiles, SlicesBuildTheSameTreeAndNothingStartsEarly) {
  const char* text = R"({"objects": [
    {"name": "A", "components": [{"type": "Life", "fields": {"label": "a"}},
                                 {"type": "Kinds", "fields": {"count": 1, "object": {"ref": "d"}}}],
     "children": [{"name": "B", "active": false, "components": [{"type": "Life", "fields": {"label": "b"}}]},
                  {"name": "C", "components": [{"type": "Life", "fields": {"label": "c"}}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Life", "fields": {"label": "off"}}]},
    {"name": "D", "id": "d", "components": [{"type": "Life", "fields": {"label": "d"}}]}]})";
  Write("scenes/Test.scene.json", text);
  ParseResult parsed;
  // Parsing has to work away from the main thread. The join must come before `parsed` is read,
  // since the worker writes to it through a reference.
  std::thread worker([&] { parsed = ParseScene(root / "scenes/Test.scene.json", root); });
  worker.join();
  ASSERT_TRUE(parsed) << parsed.error;

  SceneBuilder sliced(parsed.description);
  // Below any progress, so that a first reading of 0 still counts as an increase.
  float last = -1;
  int slices = 0;
  while (!sliced.Step(1)) {
    ++slices;
    EXPECT_GT(sliced.progress(), last);
    last = sliced.progress();
    engine.RunFrames(1);  // frames between slices wake nothing
    EXPECT_TRUE(Life::journal().empty());
  }
  // At least one unfinished step for each of A, B, C, Off and D, not counting the call that
  // returns true.
  EXPECT_GE(slices, 5);
  EXPECT_EQ(sliced.progress(), 1.0f);
  EXPECT_EQ(Life::journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable",
                                                       "d.Awake", "d.OnEnable"}));
  std::string slicedTree = Dump(sliced.roots());
  // A refers to D, which comes last in the file, so the D in "Kinds[1 D]" also shows that a
  // reference ahead is resolved in a sliced build.
  EXPECT_EQ(slicedTree, "A Life Kinds[1 D]\n  B (off) Life\n  C Life\nOff (off) Life\nD Life\n");
  engine.RunFrames(1);
  EXPECT_EQ(Life::journal().back(), "d.Start");

  engine.DestroySceneObjects();
  SceneBuilder whole(parsed.description);
  // A budget larger than the scene has to finish in a single call and give the same text as the
  // slices.
  EXPECT_TRUE(whole.Step(1000));
  EXPECT_EQ(Dump(whole.roots()), slicedTree);
}

}  // namespace
