/*
 * Gives scene tests a throwaway content folder, an engine and component types whose described
 * fields span plain values, enums, lists, references and a nested struct. Text handed to Load goes
 * to disk, through the parser and into the builder, and comes back as root objects; Scene stops
 * after parsing. Life components append to one shared journal, which the fixture's constructor
 * empties before the test body runs.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneParser.h"

namespace scenetest {

enum class Mode { Normal, Fast, Slow };

class Target : public engine::Component {
 public:
  int value = 0;
  static void Describe(engine::TypeBuilder<Target>& t) { t.Field("value", &Target::value); }
};
// Differs from Target in type alone: the value and Describe are inherited.
class SpecialTarget : public Target {};
class Other : public engine::Component {};

class Kinds : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Mode mode = Mode::Normal;
  engine::Vector2 size;
  engine::Vector3 offset;
  engine::Quaternion turn;
  engine::Color tint;
  engine::AnimationCurve curve;
  std::vector<int> counts;
  std::vector<Mode> modes;
  std::vector<engine::Vector3> points;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::Transform> anchor;
  engine::Ref<Target> target;
  std::vector<engine::Ref<Target>> targets;
  engine::TemplateRef spawn;
  engine::AssetRef sound;
  struct Spring {
    float stiffness = 1, damping = 1;
  } spring;

  static void Describe(engine::TypeBuilder<Kinds>& t) {
    t.Field("flag", &Kinds::flag).Field("count", &Kinds::count).Field("speed", &Kinds::speed);
    t.Field("label", &Kinds::label).Field("size", &Kinds::size).Field("offset", &Kinds::offset);
    t.Field("turn", &Kinds::turn).Field("tint", &Kinds::tint).Field("curve", &Kinds::curve);
    t.Field("counts", &Kinds::counts).Field("points", &Kinds::points);
    // mode and modes carry separate copies of the name list, so a new enumerator has to be added
    // to both.
    t.Enum("mode", &Kinds::mode, {{"Normal", Mode::Normal}, {"Fast", Mode::Fast}, {"Slow", Mode::Slow}});
    t.Enum("modes", &Kinds::modes, {{"Normal", Mode::Normal}, {"Fast", Mode::Fast}, {"Slow", Mode::Slow}});
    t.Field("object", &Kinds::object).Field("anchor", &Kinds::anchor).Field("target", &Kinds::target);
    t.Field("targets", &Kinds::targets).Field("spawn", &Kinds::spawn).Field("sound", &Kinds::sound);
    // Two member pointers lead to the float: first the struct inside Kinds, then the member inside
    // Spring.
    t.Field("spring.stiffness", &Kinds::spring, &Spring::stiffness)
        .Field("spring.damping", &Kinds::spring, &Spring::damping);
    // These name no member of Kinds, unlike the fields above.
    t.LooksUpObject("GameCanvas").LooksUpTag("MainCamera").LooksUpChild(2);
  }
};

// Journals its lifecycle calls as "<label>.<call>".
class Life : public engine::Component {
 public:
  std::string label;
  // Built on first use and kept for the whole process, so entries outlive the components that
  // wrote them.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  // The label is read at the moment of the call; if it is still empty, the entry is just ".Awake".
  void Awake() override { journal().push_back(label + ".Awake"); }
  void OnEnable() override { journal().push_back(label + ".OnEnable"); }
  void Start() override { journal().push_back(label + ".Start"); }
  static void Describe(engine::TypeBuilder<Life>& t) { t.Field("label", &Life::label); }
};

// A temporary content folder per test, and an engine.
class SceneFiles : public ::testing::Test {
 protected:
  SceneFiles() {
    // A test named Foo in process 42 gets scene_Foo_42, so parallel test processes keep apart.
    root = std::filesystem::temp_directory_path() /
           ("scene_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    Life::journal().clear();
    engine::RegisterComponent<Target>();
    engine::RegisterComponent<SpecialTarget>();
    engine::RegisterComponent<Other>();
    engine::RegisterComponent<Kinds>();
    engine::RegisterComponent<Life>();
  }
  ~SceneFiles() override {
    // Runs while the engine member still exists, since members are destroyed after this body.
    engine::ClearTemplateCache();
    std::filesystem::remove_all(root);
  }

  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // parse follows. A second write to the same path replaces the first.
    std::ofstream(root / relative) << text;
  }
  void Template(const std::string& name, const std::string& text) {
    Write("templates/" + name + ".template.json", text);
  }
  engine::ParseResult Scene(const std::string& text) {
    Write("scenes/Test.scene.json", text);
    return engine::ParseScene(root / "scenes/Test.scene.json", root);
  }
  // Parses and builds at once; fails the test on a refused file.
  std::vector<engine::GameObject*> Load(const std::string& text) {
    engine::ParseResult parsed = Scene(text);
    // ASSERT cannot be used in a function that returns a value, hence the explicit return below.
    EXPECT_TRUE(parsed) << parsed.error;
    if (!parsed) return {};
    engine::SceneBuilder builder(parsed.description);
    EXPECT_TRUE(builder.Step(1 << 20));
    return builder.roots();
  }

  std::filesystem::path root;
  engine::Engine engine;
};

}  // namespace scenetest
