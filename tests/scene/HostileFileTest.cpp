/*
 * Feeds the scene parser input that is malformed, oversized or points outside the content folder,
 * and checks the message it is refused with. Small helpers build JSON text of a chosen depth or
 * length, the SceneFiles fixture supplies the folder and the parsing, and ExpectRefused looks for
 * a piece of the expected message. The nesting and number tests also load input that sits exactly
 * on the bound, so a limit that moved either way would show.
 */
#include <cstdlib>

#include "engine/scene/FileScenes.h"
#include "tests/scene/SceneFixture.h"

using namespace engine;
using namespace scenetest;

namespace {

namespace fs = std::filesystem;

// Falls back to the working directory when GAME_SOURCE_DIR is unset; the fixtures are then found
// only when running from the source root.
fs::path Fixtures() {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tests/scene/fixtures";
}

// `n` must not be negative: the cast to size_t would turn it into a huge reserve. Zero gives an
// empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `levels` objects, each the only child of the one before.
std::string NestedChildren(int levels) {
  // `levels` has to be at least 1, which is the innermost {}. NestedChildren(3) wraps it twice:
  // {"objects": [{"children": [{"children": [{}]}]}]}.
  return R"({"objects": [)" + Repeat(R"({"children": [)", levels - 1) + "{}" + Repeat("]}", levels - 1) +
         "]}";
}

// `fields` is spliced in as raw JSON, so whatever a caller passes, valid or not, ends up under
// /objects/0/components/0/fields.
std::string KindsWith(const std::string& fields) {
  return R"({"objects": [{"name": "O", "components": [{"type": "Kinds", "fields": )" + fields + "}]}]}";
}

// Matches a part of the message only. The excerpt printed on failure is cut so that an overlong
// error cannot flood the log.
void ExpectRefused(const ParseResult& parsed, const std::string& message) {
  EXPECT_FALSE(parsed);
  EXPECT_NE(parsed.error.find(message), std::string::npos) << parsed.error.substr(0, 2000);
}

// The same field named twice in one instance's overrides once wrote the first setting's references
// into the second setting's shorter list, or silently mixed them when the lengths matched.
TEST_F(SceneFiles, AnOverrideSetsAFieldOnceHoweverItsKeyIsWritten) {
  fs::copy(Fixtures(), root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  ExpectRefused(
      ParseScene(root / "scenes/DuplicateOverride.scene.json", root),
      "DuplicateOverride.scene.json: /objects/0/overrides/Kinds.targets: \"Kinds.targets\" sets the "
      "same field as \"/Kinds.targets\"");

  Template("Truck", R"({"name": "Truck", "children": [{"name": "Cab", "components": [{"type": "Kinds"}]}]})");
  // Closes the objects array, so it must come last in each scene. Its object carries the id `t`
  // that the overrides refer to, and is roots[3] in the scene loaded at the end.
  const std::string target = R"(, {"id": "t", "components": [{"type": "Target"}]}]})";
  // The lists differ in length in the first case (1 and 4) and match in the second (2 and 2); the
  // third sets a plain integer twice. The keys of a pair differ only in the leading slash.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("/Kinds.targets": ["t"], "Kinds.targets": ["t", "t", "t", "t"])",
       "\"Kinds.targets\" sets the same"},
      {R"("/Kinds.targets": ["t", null], "Kinds.targets": [null, null])", "\"Kinds.targets\" sets the same"},
      {R"("/Kinds.count": 1, "Kinds.count": 2)", "\"Kinds.count\" sets the same field as \"/Kinds.count\""},
  };
  for (auto& [overrides, message] : cases) {
    SCOPED_TRACE(overrides);
    ExpectRefused(Scene(R"({"objects": [{"template": "Panel", "overrides": {)" + overrides + "}}" + target),
                  message);
  }
  // One setting per field and instance: two instances, or two objects of one, are set apart.
  auto roots = Load(R"({"objects": [
      {"template": "Panel", "overrides": {"Kinds.targets": ["t", "t"]}},
      {"template": "Panel", "overrides": {"/Kinds.targets": ["t"], "/Kinds.count": 3}},
      {"template": "Truck", "overrides": {"Cab/Kinds.count": 4}})" +
                    target);
  ASSERT_EQ(roots.size(), 4u);
  EXPECT_EQ(roots[0]->GetComponent<Kinds>()->targets.size(), 2u);
  EXPECT_EQ(roots[1]->GetComponent<Kinds>()->targets.size(), 1u);
  EXPECT_EQ(roots[1]->GetComponent<Kinds>()->targets[0].get(), roots[3]->GetComponent<Target>());
  EXPECT_EQ(roots[1]->GetComponent<Kinds>()->count, 3);
  EXPECT_EQ(roots[2]->transform()->Find("Cab")->gameObject()->GetComponent<Kinds>()->count, 4);
}

TEST_F(SceneFiles, NestingIsBoundedAndNamesTheFileAndThePlace) {
  // Deep enough to have overflowed the stack; refused at the first level past the bound.
  ParseResult deep = Scene(NestedChildren(100000));
  ExpectRefused(deep, "Test.scene.json: /objects/0/children/0/children/0/children/0/...");
  ExpectRefused(deep, "/children/0: arrays and objects nest deeper than 256 levels");
  // Even cut off at the bound, the full path would repeat "/children/0" some 127 times, about 1400
  // characters, so the middle must have been left out.
  EXPECT_LT(deep.error.size(), 400u);
  // The count in the message adds up: 6 steps lead to `offset`, 2 more are shown, 240 are left out
  // and 8 follow. That is 256 steps below the top-level object, which is itself level 1, so the
  // refused array is at level 257.
  ExpectRefused(
      Scene(KindsWith(R"({"offset": )" + Repeat("[", 200000) + Repeat("]", 200000) + "}")),
      "/objects/0/components/0/fields/offset/0/0/...240 more.../0/0/0/0/0/0/0/0: arrays and objects");

  // 101 objects need only 203 levels of JSON: 2 for the outer object and list, 2 for each of 100
  // wrappers, 1 for the innermost. So the object bound answers here, not the one of 256.
  ExpectRefused(Scene(NestedChildren(101)), "/children/0: objects nest deeper than 100 levels");
  EXPECT_TRUE(Scene(NestedChildren(100)));

  // Through templates: each file is shallow, the tree they make is not.
  Template("Deep", R"({"name": "Deep", "children": [)" + Repeat(R"({"children": [)", 58) + "{}" +
                       Repeat("]}", 58) + "]}");  // 60 levels
  auto around = [](int levels) {                  // the instance at level `levels` + 1
    return R"({"objects": [)" + Repeat(R"({"children": [)", levels) + R"({"template": "Deep"})" +
           Repeat("]}", levels) + "]}";
  };
  // The template's root takes the place of the instance, so 41 wrappers and 60 levels make 101,
  // while 40 wrappers make exactly 100.
  ExpectRefused(Scene(around(41)),
                "/children/0: objects nest deeper than 100 levels, those of templates included");
  EXPECT_TRUE(Scene(around(40)));

  // Templates within templates: 16 levels load, 17 do not.
  for (int i = 1; i <= 17; ++i)
    Template("T" + std::to_string(i),
             i < 17 ? R"({"template": "T)" + std::to_string(i + 1) + "\"}" : R"({"name": "Leaf"})");
  // T1 to T17 are 17 levels, and the error comes from T16, the file that names the one too many.
  // Starting at T2 leaves 16.
  ExpectRefused(Scene(R"({"objects": [{"template": "T1"}]})"),
                "T16.template.json: /template: templates nest deeper than 16 levels: T1 -> T2 -> ");
  EXPECT_TRUE(Scene(R"({"objects": [{"template": "T2"}]})"));
}

TEST_F(SceneFiles, TemplatesCannotMultiplyPastTheObjectBound) {
  // Ten instances of ten instances of ...: a few hundred bytes that would expand to 10^8 objects.
  Template("L0", R"({"name": "L0"})");
  for (int k = 1; k <= 8; ++k) {
    std::string children;
    for (int i = 0; i < 10; ++i)
      children += (i ? "," : "") + std::string(R"({"template": "L)") + std::to_string(k - 1) + "\"}";
    Template("L" + std::to_string(k),
             R"({"name": "L)" + std::to_string(k) + R"(", "children": [)" + children + "]}");
  }
  // Each template holds its root and ten copies of the one below: 1 object for L0, 11 for L1, 111
  // for L2, up to 111111 for L5. In L6 the root and nine copies make exactly 1000000, so the tenth
  // copy, index 9, is refused. L7 and L8 are not part of that count; with them the bound would be
  // passed inside the ninth copy.
  ExpectRefused(Scene(R"({"objects": [{"template": "L8"}]})"),
                "L6.template.json: /children/9: more than 1000000 objects, those of templates included");
}

TEST_F(SceneFiles, NumbersPastTheirBoundsAreRefusedAtTheirPlace) {
  const std::string field = "Test.scene.json: /objects/0/components/0/fields/";
  // 1e400 and the 400 nines do not even fit a double, 3e38 fits a float but not the bound on
  // positions, and the other rows pass the bound of their own kind of value. A number that could
  // be read is printed back in normal form: -2e5 appears as -200000.0.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"objects": [{"position": [1e400, 0, 0]}]})",
       "Test.scene.json: /objects/0/position/0: 1e400 is out of range"},
      {KindsWith(R"({"counts": [1, )" + std::string(400, '9') + "]}"), field + "counts/1: 999999999"},
      {KindsWith(R"({"speed": -1e400})"), field + "speed: -1e400 is out of range"},
      {R"({"objects": [{"position": [0, 3e38, 0]}]})",
       "/objects/0/position/1: 3e+38 is out of range -1000000..1000000"},
      {R"({"objects": [{"rotation": [0, 0, 100001]}]})",
       "/objects/0/rotation/2: 100001 is out of range -100000..100000"},
      {R"({"objects": [{"scale": [-2e5, 1, 1]}]})",
       "/objects/0/scale/0: -200000.0 is out of range -100000..100000"},
      {R"({"objects": [{"template": "Panel", "position": [0, 0, 1e7]}]})",
       "/objects/0/position/2: 10000000.0 is out"},
      {KindsWith(R"({"offset": [0, 0, 1.5e6]})"),
       field + "offset/2: 1500000.0 is out of range -1000000..1000000"},
      {KindsWith(R"({"size": [2e6, 0]})"), field + "size/0: 2000000.0 is out of range"},
      {KindsWith(R"({"turn": [0, 1e6, 0]})"), field + "turn/1: 1000000.0 is out of range -100000..100000"},
      {KindsWith(R"({"tint": [1, 1, 1, 1e7]})"), field + "tint/3: 10000000.0 is out of range"},
      {KindsWith(R"({"points": [[0, 0, 0], [0, -5e6, 0]]})"),
       field + "points/1/1: -5000000.0 is out of range"},
      {KindsWith(R"({"speed": 2e9})"), field + "speed: 2000000000.0 is out of range -1000000000..1000000000"},
      {KindsWith(R"({"curve": [[0, 0], {"time": 1, "value": 1, "inTangent": 1e10}]})"),
       field + "curve/1/inTangent: 10000000000.0 is out of range"},
  };
  Template("Panel", R"({"name": "Panel"})");
  for (auto& [scene, message] : refused) {
    SCOPED_TRACE(scene.substr(0, 100));
    ExpectRefused(Scene(scene), message);
  }
  // The bounds themselves are fine.
  auto roots =
      Load(R"({"objects": [{"position": [1e6, -1e6, 0], "rotation": [0, -1e5, 0], "scale": [1e5, 1, 1],
      "components": [{"type": "Kinds", "fields": {"speed": -1e9, "offset": [1e6, 0, 0]}}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  // Exact comparison works because 1e6, 1e5 and 1e9 all have an exact float value.
  EXPECT_EQ(roots[0]->transform()->position(), Vector3(1e6f, -1e6f, 0));
  EXPECT_EQ(roots[0]->transform()->localScale(), Vector3(1e5f, 1, 1));
  EXPECT_EQ(roots[0]->GetComponent<Kinds>()->speed, -1e9f);
}

// Building the message once dumped the whole value: a crash for deep ones, megabytes for long ones.
TEST_F(SceneFiles, ErrorsQuoteOnlyTheStartOfWhatTheyName) {
  const std::string mega(1 << 20, 'x');
  // Each text must get as far as the check it is meant for. 200 nested lists stay under the 256
  // levels, so the vector check answers. The long label is valid, so the error is about `count`
  // beside it. The unclosed string fails earlier, while the JSON is parsed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {KindsWith(R"({"offset": [)" + Repeat("0,", 100000) + "0]}"), "expected [x, y, z], got [0,0,0,0,0,"},
      {KindsWith(R"({"offset": )" + Repeat("[", 200) + Repeat("]", 200) + "}"), "got [[[[[[[[[["},
      {KindsWith(R"({"label": ")" + mega + R"(", "count": "one"})"), "fields/count: expected an integer"},
      {KindsWith(R"({")" + mega + R"(": 1})"), "Kinds has no field \"xxxxxxxx"},
      {KindsWith(R"({"mode": ")" + mega + R"("})"), "unknown value \"xxxxxxxx"},
      {KindsWith(R"({"object": {"ref": ")" + mega + R"("}})"), "no object or component with id \"xxxxxxxx"},
      {R"({"objects": [{"name": ")" + mega, "parse error at line 1, column "},
      {R"({"objects": [{"position": [)" + std::string(1 << 20, '1') + "e999, 0, 0]}]}", "/position/0: 1111"},
  };
  for (auto& [scene, message] : cases) {
    // Traces the message, since the scene can be a megabyte long.
    SCOPED_TRACE(message);
    ParseResult parsed = Scene(scene);
    ExpectRefused(parsed, message);
    EXPECT_LT(parsed.error.size(), 500u) << parsed.error.substr(0, 1000);
  }
}

// Template names and asset paths lead inside the content folder, symbolic links followed.
TEST_F(SceneFiles, TemplatesAndAssetsStayInsideTheContentFolder) {
  // Two folders below root, so that ../../../outside/evil, taken from templates, ends at
  // root/outside/evil.template.json. That file exists, so a refusal cannot be put down to a
  // missing file.
  const fs::path content = root / "game/content";
  fs::create_directories(content);
  fs::copy(Fixtures(), content, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  Write("outside/evil.template.json", R"({"name": "Evil"})");
  Write("outside/secret.ogg", "");
  Write("game/content/templates/Real.template.json", R"({"name": "Real"})");
  Write("game/content/sounds/horn.ogg", "");
  fs::create_symlink(root / "outside/evil.template.json", content / "templates/Link.template.json");
  fs::create_symlink(root / "outside/secret.ogg", content / "sounds/leak.ogg");
  // A link to a whole folder: far/secret.ogg contains no ".." and its last part is an ordinary
  // file, so only resolving the entire path shows where it leads.
  fs::create_symlink(root / "outside", content / "far");
  fs::create_symlink(content / "templates/Real.template.json", content / "templates/Alias.template.json");
  fs::create_symlink(content / "sounds/horn.ogg", content / "sounds/alias.ogg");
  auto scene = [&](const std::string& text) {
    Write("game/content/scenes/Test.scene.json", text);
    return ParseScene(content / "scenes/Test.scene.json", content);
  };
  const std::string field = "Test.scene.json: /objects/0/components/0/fields/";

  ExpectRefused(
      ParseScene(content / "scenes/OutsideTemplate.scene.json", content),
      "OutsideTemplate.scene.json: /objects/0/template: template \"../../../outside/evil\" lies outside "
      "the content folder");
  ExpectRefused(scene(R"({"objects": [{"template": "Link"}]})"),
                "/objects/0/template: template \"Link\" lies outside the content folder");
  ExpectRefused(scene(KindsWith(R"({"spawn": {"template": "../../../outside/evil"}})")),
                field + "spawn: template \"../../../outside/evil\" lies outside the content folder");
  ExpectRefused(scene(KindsWith(R"({"sound": {"asset": "sounds/leak.ogg"}})")),
                field + "sound: asset \"sounds/leak.ogg\" leads outside the content folder");
  ExpectRefused(scene(KindsWith(R"({"sound": {"asset": "far/secret.ogg"}})")),
                field + "sound: asset \"far/secret.ogg\" leads outside the content folder");
  // Run-time instancing and scene names go the same way.
  ExpectRefused(ParseTemplate("../../../outside/evil", content), "lies outside the content folder");
  EXPECT_EQ(Instantiate(TemplateRef{"Link", content.string()}, {}, {}), nullptr);
  std::string error;
  // This test writes no evil.scene.json, so the refusal has to rest on the path and not on finding
  // the file.
  EXPECT_EQ(FileSceneSource(content).Prepare("../../../outside/evil", &error), nullptr);
  EXPECT_NE(error.find("the scene lies outside the content folder"), std::string::npos) << error;

  // Links that stay inside are followed.
  ParseResult inside = scene(R"({"objects": [{"template": "Alias"}, {"components": [{"type": "Kinds",
      "fields": {"sound": {"asset": "sounds/alias.ogg"}, "spawn": {"template": "Alias"}}}]}]})");
  // Alias and alias.ogg are links as well, so a check that refused links outright would fail here.
  EXPECT_TRUE(inside) << inside.error;
}

}  // namespace
