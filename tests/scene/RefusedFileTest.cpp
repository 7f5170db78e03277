/*
 * Runs a table of faulty scenes and templates through the parser and checks that each is refused
 * with a message giving the place and the reason. Each row holds the files to write and a part of
 * the message to expect, and one loop writes the templates, parses the scene, compares and removes
 * the templates again. A second test covers scenes and templates that cannot be read at all. After
 * the table has run, the engine must still hold no objects.
 */
#include "tests/scene/SceneFixture.h"

using namespace engine;
using namespace scenetest;

namespace {

// One input that must be refused. `templates` pairs the name of a template with its text; that
// text and `scene` are whole documents, so a case may be broken at the top level too.
struct Refused {
  const char* what;
  std::vector<std::pair<std::string, std::string>> templates;
  std::string scene;
  std::string message;  // must appear in the error, which also names the file
};

// In this namespace the plain name Kinds means this function, not the component type the other
// scene tests use by that name. `fields` is spliced in as raw JSON. The object has the id `o` so
// that a field can refer to its own owner, as the case of an object lacking the component does.
std::string Kinds(const std::string& fields) {
  return R"({"objects": [{"name": "O", "id": "o", "components": [{"type": "Kinds", "fields": )" + fields +
         "}]}]}";
}
// Place of a field in the scene that Kinds() builds. The case with the wrong component type writes
// its scene by hand but keeps the same layout, so it can use this as well.
const std::string kField = "Test.scene.json: /objects/0/components/0/fields/";

TEST_F(SceneFiles, BadFilesAreRefusedWithOneMessage) {
  // Values are not bent to fit: 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, 3.9 would
  // truncate to 3, and 1e39 is past the largest float, about 3.4e38. An error inside a template
  // names the template's file, not the scene using it. An override key is a single step of the
  // path, so its slash is escaped as ~1, as in JSON Pointer: "Bed/Kinds.count" becomes
  // Bed~1Kinds.count.
  const std::vector<Refused> cases = {
      {"broken JSON", {}, "{\"objects\": [\n}", "Test.scene.json: parse error at line 2, column 1"},
      {"duplicate key",
       {},
       R"({"objects": [{"name": "A", "name": "B"}]})",
       "Test.scene.json: /objects/0: duplicate key \"name\""},
      {"top-level list", {}, "[]", "Test.scene.json: top level: expected an object, got array"},
      {"unknown layer name",
       {},
       R"({"objects": [{"layer": "Vehicles"}]})",
       "Test.scene.json: /objects/0/layer: no layer is named \"Vehicles\""},
      {"unknown object key",
       {},
       R"({"objects": [{"postion": [0, 0, 0]}]})",
       "/objects/0/postion: unknown key \"postion\""},
      {"unknown component",
       {},
       R"({"objects": [{"components": [{"type": "Nope"}]}]})",
       "Test.scene.json: /objects/0/components/0/type: unknown component type \"Nope\""},
      {"unknown field", {}, Kinds(R"({"nope": 1})"), kField + "nope: Kinds has no field \"nope\""},
      {"short vector",
       {},
       R"({"objects": [{"position": [1, 2]}]})",
       "/objects/0/position: expected [x, y, z], got [1,2]"},
      {"long colour", {}, Kinds(R"({"tint": [1, 1, 1, 1, 1]})"), kField + "tint: expected [r, g, b] or"},
      {"int too wide", {}, Kinds(R"({"count": 4294967297})"), kField + "count: 4294967297 is out of range"},
      {"fraction into int", {}, Kinds(R"({"count": 3.9})"), kField + "count: expected an integer, got 3.9"},
      {"float too big", {}, Kinds(R"({"speed": 1e39})"), kField + "speed: 1e+39 is out of range for a float"},
      {"text for bool", {}, Kinds(R"({"flag": "yes"})"), kField + "flag: expected true or false, got string"},
      {"bad list element", {}, Kinds(R"({"counts": [1, "2"]})"), kField + "counts/1: expected an integer"},
      {"unknown enum value",
       {},
       Kinds(R"({"mode": "Warp"})"),
       kField + "mode: unknown value \"Warp\" of mode (one of Normal, Fast, Slow)"},
      {"layer out of range",
       {},
       R"({"objects": [{"layer": 32}]})",
       "/objects/0/layer: 32 is out of range 0..31"},
      {"duplicate id",
       {},
       R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
       "/objects/1/children/0/id: duplicate id \"a\""},
      {"dangling reference",
       {},
       Kinds(R"({"object": {"ref": "ghost"}})"),
       kField + "object: no object or component with id \"ghost\""},
      {"object lacking the component",
       {},
       Kinds(R"({"target": "o"})"),
       kField + "target: object \"o\" has no Target"},
      {"wrong component type",
       {},
       R"({"objects": [{"components": [{"type": "Kinds", "fields": {"target": {"ref": "x", "component": "Other"}}}]},
                       {"id": "x", "components": [{"type": "Target"}, {"type": "Other"}]}]})",
       kField + "target: \"x\" refers to a Other, not a Target"},
      {"component id of the wrong type",
       {},
       R"({"objects": [{"components": [{"type": "Other", "id": "c"}, {"type": "Kinds", "fields": {"target": "c"}}]}]})",
       "/objects/0/components/1/fields/target: \"c\" refers to a Other, not a Target"},
      {"missing template",
       {},
       R"({"objects": [{"template": "Ghost"}]})",
       "Test.scene.json: /objects/0/template: no template \"Ghost\""},
      {"missing template field",
       {},
       Kinds(R"({"spawn": {"template": "Ghost"}})"),
       kField + "spawn: no template \"Ghost\""},
      {"missing asset",
       {},
       Kinds(R"({"sound": {"asset": "../secret"}})"),
       kField + "sound: no asset \"../secret\" under content/"},
      {"template cycle",
       {{"A", R"({"name": "A", "children": [{"template": "B"}]})"}, {"B", R"({"template": "A"})"}},
       R"({"objects": [{"template": "A"}]})",
       "B.template.json: /template: template cycle A -> B -> A"},
      {"error inside a template",
       {{"T", R"({"components": [{"type": "Kinds", "fields": {"count": true}}]})"}},
       R"({"objects": [{"template": "T"}]})",
       "T.template.json: /components/0/fields/count: expected an integer, got boolean"},
      {"override of a missing object",
       {{"T", R"({"name": "T", "children": [{"name": "Cab"}]})"}},
       R"({"objects": [{"template": "T", "overrides": {"Bed/Kinds.count": 1}}]})",
       "/objects/0/overrides/Bed~1Kinds.count: template \"T\" has no object \"Bed\""},
      {"override of a missing component",
       {{"T", R"({"name": "T", "children": [{"name": "Cab"}]})"}},
       R"({"objects": [{"template": "T", "overrides": {"Cab/Kinds.count": 1}}]})",
       "/objects/0/overrides/Cab~1Kinds.count: object \"Cab\" of template \"T\" has no Kinds"},
      {"override of a missing field",
       {{"T", R"({"name": "T", "components": [{"type": "Kinds"}]})"}},
       R"({"objects": [{"template": "T", "overrides": {"Kinds.weight": 1}}]})",
       "/objects/0/overrides/Kinds.weight: Kinds has no field \"weight\""},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    // Written before the scene is parsed, because parsing reads the templates that the scene
    // names.
    for (auto& [name, text] : c.templates) Template(name, text);
    ParseResult parsed = Scene(c.scene);
    // EXPECT and not ASSERT, so that one wrong case neither hides the ones after it nor skips the
    // removal below.
    EXPECT_FALSE(parsed);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    // Several cases use the name T for different templates; removing them keeps a later case from
    // finding a file left by an earlier one.
    for (auto& [name, text] : c.templates)
      std::filesystem::remove(root / "templates" / (name + ".template.json"));
  }
  EXPECT_EQ(engine.objectCount(), 0u);  // parsing never touches the engine
}

TEST_F(SceneFiles, UnreadableFilesAreNamed) {
  ParseResult scene = ParseScene(root / "scenes/Missing.scene.json", root);
  EXPECT_NE(scene.error.find("Missing.scene.json: cannot be read"), std::string::npos) << scene.error;
  // The wording is the same as for a scene that names a missing template.
  ParseResult templ = ParseTemplate("Missing", root);
  EXPECT_NE(templ.error.find("no template \"Missing\""), std::string::npos) << templ.error;
  // A folder under the name of a scene file: the path exists, so the message must differ from the
  // one for a missing file.
  std::filesystem::create_directories(root / "scenes/Folder.scene.json");
  ParseResult folder = ParseScene(root / "scenes/Folder.scene.json", root);
  EXPECT_NE(folder.error.find("Folder.scene.json: is not a file"), std::string::npos) << folder.error;
}

}  // namespace
