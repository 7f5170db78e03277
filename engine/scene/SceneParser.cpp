/*
 * Reads scene and template JSON into checked descriptions, or into one error message that names
 * the file and place. An entry point makes a Context, and a FileParser reads the text through
 * JsonReader, then walks the nodes, appending objects and noting ids and field settings. Template
 * instances go back through the Context, which runs a nested FileParser or reuses an earlier
 * result, and the objects are copied in. Resolve must come last, because references need the ids
 * of the whole file. Errors are thrown as Failure from any depth and become a ParseResult at the
 * entry points.
 */
#include "engine/scene/SceneParser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/ContentPath.h"
#include "engine/core/Layers.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Bounds no real content comes near; past them a file is hostile or broken, and refused before it can
// exhaust the stack or memory, or hand the physics a number it cannot work with.
constexpr size_t kMaxJsonDepth = 256;      // arrays and objects inside one another, in one file
// A root is level 1, so a chain of 100 objects passes and the 101st is refused.
constexpr int kMaxObjectDepth = 100;       // levels of an object tree, templates' objects included
// Counts the templates being parsed at one time: with 16 open, a seventeenth inside them is
// refused.
constexpr size_t kMaxTemplateDepth = 16;   // templates instanced inside templates
constexpr size_t kMaxObjects = 1'000'000;  // objects of one scene or template, templates expanded
constexpr double kMaxPosition = 1e6;       // metres
constexpr double kMaxRotation = 1e5;       // degrees
constexpr double kMaxScale = 1e5;
constexpr double kMaxVector = 1e6;  // each component of a vector or colour field
constexpr double kMaxNumber = 1e9;  // number fields and curve keys
constexpr size_t kMaxQuoted = 64;   // characters of a value or a name an error quotes

// Thrown with the whole message; caught once at the entry points so nothing half-parsed escapes.
struct Failure {
  std::string message;
};

// A pointer of a deeply nested place keeps its ends and counts the segments left out between them.
std::string Place(const std::string& pointer) {
  if (pointer.empty()) return "top level";
  std::vector<size_t> slashes;
  for (size_t i = 0; i < pointer.size(); ++i)
    if (pointer[i] == '/') slashes.push_back(i);
  constexpr size_t kEnd = 8;  // levels kept at each end
  // Each segment starts with one slash, so slashes count levels. Up to 24 are shown whole. With
  // 30, 14 are left out: the text before slashes[8] holds the first eight and the text from
  // slashes[22] the last eight.
  if (slashes.size() <= 3 * kEnd) return pointer;
  size_t skipped = slashes.size() - 2 * kEnd;
  return pointer.substr(0, slashes[kEnd]) + "/..." + std::to_string(skipped) + " more..." +
         pointer.substr(slashes[slashes.size() - kEnd]);
}

// Text as an error quotes it: cut after kMaxQuoted bytes, at a character boundary.
std::string Cut(const std::string& text) {
  if (text.size() <= kMaxQuoted) return text;
  // The text is longer than the cut, so text[cut] exists. If a two-byte character fills bytes 63
  // and 64, byte 64 is a continuation byte and the cut moves back to 63, dropping the character
  // whole.
  size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}
std::string Quote(const std::string& text) { return "\"" + Cut(text) + "\""; }

// A key as a segment of a JSON pointer (cut like a quote).
std::string Escape(const std::string& key) {
  std::string out;
  // Cutting before escaping means that no "~0" or "~1" is split. The key "a/b" becomes "a~1b", so
  // a slash in a key is not taken for a level.
  for (char c : Cut(key)) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// The start of a value as compact JSON, never more than about kMaxQuoted characters however large or
// deep the value is.
void Brief(const json& j, std::string& out, size_t end) {
  // `end` is the length of the whole output, not of this value. Each nested container adds a
  // bracket before going deeper, so this test also bounds the recursion.
  if (out.size() >= end) return;
  if (j.is_array() || j.is_object()) {
    out += j.is_array() ? '[' : '{';
    bool first = true;
    // Stops as soon as the output is long enough, so a list of a million elements costs no more
    // than its first few.
    for (auto it = j.begin(); it != j.end() && out.size() < end; ++it, first = false) {
      if (!first) out += ',';
      if (j.is_object()) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ':';
      Brief(*it, out, end);
    }
    if (out.size() < end) out += j.is_array() ? ']' : '}';
  } else if (j.is_string()) {
    // Takes one byte more than there is room for, so that the caller sees the text is too long and
    // marks it with "...". The cut can split a character; the replacing error handler keeps dump
    // from throwing on that.
    out += json(j.get_ref<const std::string&>().substr(0, end - out.size() + 1))
               .dump(-1, ' ', false, json::error_handler_t::replace);
  } else {
    out += j.dump();
  }
}
std::string Brief(const json& j) {
  std::string out;
  Brief(j, out, kMaxQuoted);
  if (out.size() > kMaxQuoted) out = out.substr(0, kMaxQuoted) + "...";
  return out;
}

// The cast drops the decimals: std::to_string of the double would give "1000000.000000" instead of
// "1000000".
std::string Bound(double limit) { return std::to_string(static_cast<long long>(limit)); }

// Builds the document as nlohmann's own parser does, but without its callback variant, which rescans
// a container after every object inside it. Refuses a repeated key (nlohmann would keep the last),
// nesting past kMaxJsonDepth and numbers past a double, each with its JSON pointer.
class JsonReader {
 public:
  explicit JsonReader(const std::string& display) : display_(display) {}

  json Read(const std::string& text) {
    // The returned flag is not needed: the handlers return true, and a parse error or a refusal
    // leaves as a Failure.
    json::sax_parse(text, this);
    // Moves the document out, so a reader serves for one Read.
    return std::move(root_);
  }

  bool null() { return Put(nullptr); }
  bool boolean(bool b) { return Put(b); }
  bool number_integer(json::number_integer_t n) { return Put(n); }
  bool number_unsigned(json::number_unsigned_t n) { return Put(n); }
  bool number_float(json::number_float_t n, const std::string&) { return Put(n); }
  bool string(json::string_t& s) { return Put(std::move(s)); }
  bool binary(json::binary_t& b) { return Put(json::binary(std::move(b))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Adds the member with a null value, which the next value event then fills through `slot`. The
  // object is a std::map, so pointers to its key and value stay good as more members arrive.
  bool key(json::string_t& key) {
    Frame& f = stack_.back();
    auto [it, added] = f.value->get_ref<json::object_t&>().try_emplace(key);
    // The innermost frame is left out because its key is still that of the previous member; the
    // pointer therefore names the object holding the duplicate.
    if (!added) Fail(Pointer(stack_.size() - 1), "duplicate key " + Quote(key));
    f.key = &it->first;
    f.slot = &it->second;
    return true;
  }
  bool parse_error(std::size_t, const std::string& token, const json::exception& e) {
    if (e.id == 406) {  // a number past the range of a double
      // In an array the refused number has no element yet, so one is added to make the pointer
      // name its index: for [1, 1e999] the place is /1. In an object key() has already recorded
      // the member.
      if (!stack_.empty() && stack_.back().value->is_array()) Slot();
      Fail(Pointer(stack_.size()), Cut(token) + " is out of range");
    }
    std::string what = e.what();
    // Drops the library's bracketed prefix with the exception's name and number.
    size_t bracket = what.find("] ");
    if (bracket != std::string::npos) what = what.substr(bracket + 2);
    // The text after "last read" is the token that failed: an unclosed string runs to the end.
    if (size_t last = what.find("; last read: '"); last != std::string::npos && what.size() > last + 200)
      what = what.substr(0, last + 200) + "...'";
    throw Failure{display_ + ": " + what};
  }

 private:
  struct Frame {
    // Points into the tree under construction. An array may move its elements when it grows, but
    // it cannot grow while one of its elements is still open, so the pointers on the stack hold.
    json* value;
    const std::string* key = nullptr;  // in an object, the key of the latest member
    json* slot = nullptr;              // in an object, the latest member's value
  };

  [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
    throw Failure{display_ + ": " + Place(pointer) + ": " + what};
  }
  // The pointer of the latest value inside the first `levels` open containers.
  std::string Pointer(size_t levels) const {
    std::string out;
    for (size_t i = 0; i < levels; ++i) {
      const Frame& f = stack_[i];
      out += '/';
      // The latest element of an array is its last one, hence size - 1.
      out += f.value->is_array() ? std::to_string(f.value->size() - 1) : Escape(f.key ? *f.key : "");
    }
    return out;
  }
  // Gives the place for the next value: the root, the member key() has just added, or a new array
  // element. In an array each call appends an element, so it must be called once per value.
  json* Slot() {
    if (stack_.empty()) return &root_;
    Frame& f = stack_.back();
    if (!f.value->is_array()) return f.slot;
    auto& array = f.value->get_ref<json::array_t&>();
    array.emplace_back();
    return &array.back();
  }
  bool Put(json&& v) {
    *Slot() = std::move(v);
    return true;
  }
  bool Open(json&& container) {
    // The container is stored before the depth test, so that the pointer in the error names the
    // container that went too deep.
    json* at = Slot();
    *at = std::move(container);
    if (stack_.size() == kMaxJsonDepth)
      Fail(Pointer(stack_.size()),
           "arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    stack_.push_back({at});
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  std::string display_;
  json root_;
  std::vector<Frame> stack_;
};

json ReadJson(const fs::path& path, const std::string& display) {
  std::error_code ec;
  // A missing path passes this test and fails at the open below; a folder is told apart here,
  // since opening one does not fail on every platform.
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) throw Failure{display + ": is not a file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{display + ": cannot be read"};
  std::string text;
  // The size is just a hint for the reservation. If it cannot be had, the loop below still reads
  // the whole file.
  if (auto size = fs::file_size(path, ec); !ec) text.reserve(static_cast<size_t>(size));
  char buffer[1 << 16];
  // The last block is usually short: read() then fails, but gcount() still tells how many bytes
  // arrived. A file of 100,000 bytes comes as 65,536 and then 34,464, and the next read yields 0
  // and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    text.append(buffer, static_cast<size_t>(in.gcount()));
  if (in.bad()) throw Failure{display + ": cannot be read"};
  return JsonReader(display).Read(text);
}

const char* TypeName(const json& j) { return j.type_name(); }

// What the parsers of one entry call share: the content root, the chain of open templates and the
// finished ones. A new call starts with an empty one.
struct Context {
  explicit Context(fs::path root) : contentRoot(std::move(root)) {
    std::error_code ec;
    realRoot = fs::canonical(contentRoot, ec);
    if (ec) realRoot.clear();
  }

  fs::path TemplateFile(const std::string& name) const {
    return contentRoot / "templates" / (name + ".template.json");
  }
  // Why a template name cannot be used; empty when it can.
  std::string TemplateProblem(const std::string& name) const {
    fs::path file = TemplateFile(name);
    std::error_code ec;
    // Without a content folder there is nothing to compare with; the file test below then gives
    // the error.
    if (!realRoot.empty() && !LiesInside(file, realRoot))
      return "template " + Quote(name) + " lies outside the content folder";
    if (!fs::is_regular_file(file, ec)) return "no template " + Quote(name);
    return {};
  }
  // Why an asset path cannot be used; empty when it can. Symbolic links may point anywhere inside.
  std::string AssetProblem(const std::string& path) const {
    fs::path relative(path);
    // An empty path would otherwise name the content folder itself, which exists.
    bool escapes = relative.is_absolute() || path.empty();
    // A ".." is refused wherever it stands, even in "a/../b", which would stay inside.
    for (auto& part : relative) escapes = escapes || part == "..";
    std::error_code ec;
    if (escapes || !fs::exists(contentRoot / relative, ec))
      return "no asset " + Quote(path) + " under content/";
    // A path without ".." can still lead out through a symbolic link, so the joined path is
    // checked as well.
    if (!LiesInside(contentRoot / relative, realRoot))
      return "asset " + Quote(path) + " leads outside the content folder";
    return {};
  }

  std::shared_ptr<const SceneDescription> Template(const std::string& name, const std::string& from,
                                                   const std::string& where);

  fs::path contentRoot;
  fs::path realRoot;                       // canonical; empty when the folder does not exist
  std::vector<std::string> templateStack;  // templates being parsed, outermost first
  std::map<std::string, std::shared_ptr<const SceneDescription>> templates;
};

// Parses one file and is then spent, since its result is moved out. The first pass fills out_ in
// creation order while collecting ids_ and settings_; Resolve turns these into final field values.
class FileParser {
 public:
  FileParser(Context& context, fs::path path) : context_(context), path_(std::move(path)) {
    out_.file = path_.generic_string();
  }

  SceneDescription ParseScene() {
    json root = ReadJson(path_, out_.file);
    if (!root.is_object()) Fail("", std::string("expected an object, got ") + TypeName(root));
    CheckKeys(root, "", {"objects"});
    if (!root.contains("objects")) Fail("", "missing \"objects\"");
    const json& objects = root["objects"];
    if (!objects.is_array()) Fail("/objects", std::string("expected a list, got ") + TypeName(objects));
    for (size_t i = 0; i < objects.size(); ++i) {
      // The node appends its own object before those below it, so the current size is the root's
      // index. If the first root has two children they take 0 to 2, and the second root is 3.
      out_.roots.push_back(static_cast<int>(out_.objects.size()));
      ParseNode(objects[i], "/objects/" + std::to_string(i), -1);
    }
    Resolve();
    return std::move(out_);
  }

  SceneDescription ParseTemplate() {
    json root = ReadJson(path_, out_.file);
    // The top level of a template file is the root node itself, and the first object appended gets
    // index 0. That node may in turn be an instance of another template.
    out_.roots.push_back(0);
    ParseNode(root, "", -1);
    Resolve();
    return std::move(out_);
  }

 private:
  // A reference waiting for the ids of the whole file: element `value` of its setting's values.
  struct Pending {
    size_t value;
    std::string id, componentType, where;
  };
  // A field set by this file. Its references travel with it, so they can only ever land in the
  // values they were parsed with.
  struct Setting {
    // Indices rather than pointers, because the lists of objects and components still grow during
    // the first pass.
    int object, component;
    FieldSetting field;
    std::vector<Pending> refs;
  };
  struct Target {
    int object, component;  // component -1 for an object id
  };

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw Failure{out_.file + ": " + Place(where) + ": " + what};
  }

  // An unknown key is an error, so a misspelled one cannot pass unnoticed and leave a default in
  // place.
  void CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) const {
    for (auto& [key, value] : j.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) Fail(where + "/" + Escape(key), "unknown key " + Quote(key));
    }
  }

  std::string String(const json& j, const std::string& where) const {
    if (!j.is_string()) Fail(where, std::string("expected text, got ") + TypeName(j));
    return j.get<std::string>();
  }
  bool Bool(const json& j, const std::string& where) const {
    if (!j.is_boolean()) Fail(where, std::string("expected true or false, got ") + TypeName(j));
    return j.get<bool>();
  }
  // No silent narrowing: 3.9 and 4294967297 are refused, not cut to fit.
  int Int(const json& j, const std::string& where, int64_t lo = std::numeric_limits<int>::min(),
          int64_t hi = std::numeric_limits<int>::max()) const {
    // Tested first so that the message can quote the number. A float with no fraction, such as
    // 3.0, is refused too.
    if (j.is_number_float()) Fail(where, "expected an integer, got " + Brief(j));
    if (!j.is_number_integer()) Fail(where, std::string("expected an integer, got ") + TypeName(j));
    // An unsigned value is compared as unsigned, since one above the int64 range would turn
    // negative in a cast. This branch tests the upper bound alone, so `lo` must not be above 0;
    // the ranges passed in this parser keep to that.
    bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                          : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!inRange)
      Fail(where, Brief(j) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(j.get<int64_t>());
  }
  // A layer by number or by its name in the project's table.
  int Layer(const json& j, const std::string& where) const {
    // A number must be in 0..31; text is looked up as a layer name.
    if (!j.is_string()) return Int(j, where, 0, 31);
    int layer = LayerMask::NameToLayer(j.get<std::string>());
    if (layer < 0) Fail(where, "no layer is named " + Brief(j));
    return layer;
  }
  float Float(const json& j, const std::string& where, double limit = kMaxNumber) const {
    if (!j.is_number()) Fail(where, std::string("expected a number, got ") + TypeName(j));
    double d = j.get<double>();
    // The range is tested on the double, before the cast, because converting a value that float
    // cannot hold is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      Fail(where, Brief(j) + " is out of range for a float");
    // The limit itself is allowed: a position of 1000000 passes, while 2000000 fails with "2000000
    // is out of range -1000000..1000000".
    if (std::fabs(d) > limit)
      Fail(where, Brief(j) + " is out of range -" + Bound(limit) + ".." + Bound(limit));
    return static_cast<float>(d);
  }
  // Checks the count as well as each number, so callers may index the result up to `lo` elements
  // without a test of their own. `shape` is the wording for the error.
  std::vector<float> Numbers(const json& j, const std::string& where, size_t lo, size_t hi, const char* shape,
                             double limit) const {
    if (!j.is_array() || j.size() < lo || j.size() > hi)
      Fail(where, std::string("expected ") + shape + ", got " + Brief(j));
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(Float(j[i], where + "/" + std::to_string(i), limit));
    return out;
  }
  Vector3 Vec3(const json& j, const std::string& where, double limit) const {
    auto n = Numbers(j, where, 3, 3, "[x, y, z]", limit);
    return {n[0], n[1], n[2]};
  }

  // Every object goes in here, so no file and no nesting of templates outgrows the bounds.
  void AddObject(ObjectDescription&& o, int depth, const std::string& where) {
    if (out_.objects.size() >= kMaxObjects)
      Fail(where, "more than " + std::to_string(kMaxObjects) + " objects, those of templates included");
    if (depth > kMaxObjectDepth)
      Fail(where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                      " levels, those of templates included");
    out_.objects.push_back(std::move(o));
    // Kept in step with out_.objects, one depth per object, as DepthBelow looks the parent up by
    // the same index.
    depth_.push_back(depth);
  }
  int DepthBelow(int parent) const { return parent < 0 ? 1 : depth_[static_cast<size_t>(parent)] + 1; }

  void ParseNode(const json& j, const std::string& where, int parent) {
    if (!j.is_object()) Fail(where, std::string("expected an object, got ") + TypeName(j));
    // The mere presence of the key decides: its value is checked in ParseInstance, and keys such
    // as "components" are then unknown.
    if (j.contains("template"))
      ParseInstance(j, where, parent);
    else
      ParseObject(j, where, parent);
  }

  // Touches just the properties that the node names. A new object therefore keeps its defaults,
  // and the root of an instance keeps what its template set.
  void ParseTransform(const json& j, const std::string& where, ObjectDescription& o) const {
    if (j.contains("name")) o.name = String(j["name"], where + "/name");
    if (j.contains("tag")) o.tag = String(j["tag"], where + "/tag");
    if (j.contains("layer")) o.layer = Layer(j["layer"], where + "/layer");
    if (j.contains("active")) o.active = Bool(j["active"], where + "/active");
    if (j.contains("position")) o.position = Vec3(j["position"], where + "/position", kMaxPosition);
    if (j.contains("rotation")) o.rotation = Vec3(j["rotation"], where + "/rotation", kMaxRotation);
    if (j.contains("scale")) o.scale = Vec3(j["scale"], where + "/scale", kMaxScale);
  }

  void ParseObject(const json& j, const std::string& where, int parent) {
    CheckKeys(
        j, where,
        {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
    ObjectDescription o;
    o.parent = parent;
    ParseTransform(j, where, o);
    // The index is taken before the object is appended. Components and children come afterwards
    // and refer to it, which also keeps parents ahead of their children.
    int index = static_cast<int>(out_.objects.size());
    AddObject(std::move(o), DepthBelow(parent), where);
    if (j.contains("id")) AddId(j["id"], where + "/id", {index, -1});
    if (j.contains("components")) {
      const json& list = j["components"];
      std::string at = where + "/components";
      if (!list.is_array()) Fail(at, std::string("expected a list, got ") + TypeName(list));
      for (size_t i = 0; i < list.size(); ++i) ParseComponent(list[i], at + "/" + std::to_string(i), index);
    }
    ParseChildren(j, where, index);
  }

  void ParseChildren(const json& j, const std::string& where, int index) {
    if (!j.contains("children")) return;
    const json& list = j["children"];
    std::string at = where + "/children";
    if (!list.is_array()) Fail(at, std::string("expected a list, got ") + TypeName(list));
    for (size_t i = 0; i < list.size(); ++i) ParseNode(list[i], at + "/" + std::to_string(i), index);
  }

  void ParseComponent(const json& j, const std::string& where, int object) {
    if (!j.is_object()) Fail(where, std::string("expected an object, got ") + TypeName(j));
    CheckKeys(j, where, {"type", "id", "fields"});
    if (!j.contains("type")) Fail(where, "missing \"type\"");
    std::string name = String(j["type"], where + "/type");
    const ComponentType* type = FindComponentType(name);
    if (!type) Fail(where + "/type", "unknown component type " + Quote(name));
    // A type can be known and still have no create function; it may serve as the target of a
    // reference but cannot be placed on an object.
    if (!type->create) Fail(where + "/type", "component type " + Quote(name) + " cannot be created");
    auto& components = out_.objects[object].components;
    int index = static_cast<int>(components.size());
    // Appended before the id and the fields are read, because SetField finds the component through
    // its index in out_.
    components.push_back({type, {}});
    if (j.contains("id")) AddId(j["id"], where + "/id", {object, index});
    if (!j.contains("fields")) return;
    const json& fields = j["fields"];
    if (!fields.is_object())
      Fail(where + "/fields", std::string("expected an object, got ") + TypeName(fields));
    for (auto& [key, value] : fields.items())
      SetField(object, index, key, key, value, where + "/fields/" + Escape(key));
  }

  void AddId(const json& j, const std::string& where, Target target) {
    std::string id = String(j, where);
    // Objects and components share one set of ids. It belongs to this file alone, so two instances
    // of a template do not clash, and ids inside a template cannot be referred to from outside.
    if (!ids_.emplace(id, target).second) Fail(where, "duplicate id " + Quote(id));
  }

  // Parses a field value for a component; it replaces the component's earlier value (a template's)
  // once the whole file is read. `key` is how the file named it, for the one-setting-per-field rule.
  void SetField(int object, int component, const std::string& fieldName, const std::string& key,
                const json& j, const std::string& where) {
    const ComponentDescription& c = out_.objects[object].components[component];
    const FieldInfo* field = c.type->FindField(fieldName);
    if (!field) Fail(where, c.type->name + " has no field " + Quote(fieldName));
    // The field's position in its type is the identity here, not the text of the key. The
    // overrides "T.f" and "/T.f" both mean field f of the root's T, so the second is refused.
    auto [first, added] = setBy_.try_emplace({object, component, field - c.type->fields.data()}, key);
    if (!added) Fail(where, Quote(key) + " sets the same field as " + Quote(first->second));
    Setting s{object, component, {field, {}}, {}};
    if (field->list) {
      if (!j.is_array()) Fail(where, std::string("expected a list, got ") + TypeName(j));
      // The element's number goes along, so that a reference in a list can later be put back at
      // its own position.
      for (size_t i = 0; i < j.size(); ++i)
        s.field.values.push_back(Value(*field, j[i], where + "/" + std::to_string(i), s.refs, i));
    } else {
      s.field.values.push_back(Value(*field, j, where, s.refs, 0));
    }
    settings_.push_back(std::move(s));
  }

  ParsedValue Value(const FieldInfo& f, const json& j, const std::string& where, std::vector<Pending>& refs,
                    size_t index) const {
    switch (f.kind) {
      case FieldKind::Bool: return Bool(j, where);
      case FieldKind::Int: return Int(j, where);
      case FieldKind::Float: return Float(j, where);
      case FieldKind::String: return String(j, where);
      case FieldKind::Enum: {
        std::string name = String(j, where);
        std::string names;
        // The names passed over are collected on the way, so that the error can list the choices.
        for (auto& [n, v] : f.enumValues) {
          if (n == name) return v;
          names += (names.empty() ? "" : ", ") + n;
        }
        Fail(where, "unknown value " + Quote(name) + " of " + f.name + " (one of " + names + ")");
      }
      case FieldKind::Vector2: {
        auto n = Numbers(j, where, 2, 2, "[x, y]", kMaxVector);
        return Vector2(n[0], n[1]);
      }
      case FieldKind::Vector3: return Vec3(j, where, kMaxVector);
      // The file gives Euler angles, bounded like an object's rotation, and the description holds
      // the quaternion.
      case FieldKind::Quaternion: return Quaternion::Euler(Vec3(j, where, kMaxRotation));
      case FieldKind::Color: {
        auto n = Numbers(j, where, 3, 4, "[r, g, b] or [r, g, b, a]", kMaxVector);
        // Three numbers mean an opaque colour: [1, 0, 0] gets an alpha of 1.
        return Color(n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f);
      }
      case FieldKind::Curve: return Curve(j, where);
      case FieldKind::ObjectRef:
      case FieldKind::TransformRef:
      case FieldKind::ComponentRef: {
        if (j.is_null()) return ObjectIndexRef{};
        // The id may belong to an object further down the file, so the reference is noted and an
        // empty one returned as a placeholder until Resolve.
        Pending p{index, {}, {}, where};
        bool component = f.kind == FieldKind::ComponentRef;
        // A bare id is accepted for component references alone; object and transform references
        // need the {"ref": id} form.
        if (component && j.is_string()) {
          p.id = j.get<std::string>();
        } else if (j.is_object() && j.contains("ref")) {
          if (component)
            CheckKeys(j, where, {"ref", "component"});
          else
            CheckKeys(j, where, {"ref"});
          p.id = String(j["ref"], where + "/ref");
          // Reached with a "component" key just for component references, as CheckKeys has refused
          // it for the other two kinds.
          if (j.contains("component")) p.componentType = String(j["component"], where + "/component");
        } else {
          Fail(where,
               std::string("expected {\"ref\": id}") + (component ? " or an id" : "") + ", got " + Brief(j));
        }
        refs.push_back(std::move(p));
        return ObjectIndexRef{};
      }
      case FieldKind::TemplateRef: {
        if (j.is_null()) return TemplateRef{"", context_.contentRoot.generic_string()};
        if (!j.is_object() || !j.contains("template"))
          Fail(where, "expected {\"template\": name}, got " + Brief(j));
        CheckKeys(j, where, {"template"});
        std::string name = String(j["template"], where + "/template");
        // Checks that the template file is there but does not parse it, so a mistake inside it
        // shows when it is loaded.
        if (std::string problem = context_.TemplateProblem(name); !problem.empty()) Fail(where, problem);
        return TemplateRef{name, context_.contentRoot.generic_string()};
      }
      case FieldKind::AssetRef: {
        if (j.is_null()) return AssetRef{};
        if (!j.is_object() || !j.contains("asset"))
          Fail(where, "expected {\"asset\": path}, got " + Brief(j));
        CheckKeys(j, where, {"asset"});
        std::string path = String(j["asset"], where + "/asset");
        if (std::string problem = context_.AssetProblem(path); !problem.empty()) Fail(where, problem);
        return AssetRef{path};
      }
    }
    // For a kind that has no case above. Fail does not return, so no path leaves the function
    // without a value.
    Fail(where, "unsupported field kind");
  }

  AnimationCurve Curve(const json& j, const std::string& where) const {
    if (!j.is_array()) Fail(where, "expected a list of keys, got " + Brief(j));
    AnimationCurve curve;
    for (size_t i = 0; i < j.size(); ++i) {
      const json& k = j[i];
      std::string at = where + "/" + std::to_string(i);
      Keyframe key;
      if (k.is_array()) {
        // The short form sets time and value; the tangents keep the defaults of Keyframe, as they
        // do when the long form omits them.
        auto n = Numbers(k, at, 2, 2, "[time, value]", kMaxNumber);
        key.time = n[0];
        key.value = n[1];
      } else if (k.is_object()) {
        CheckKeys(k, at, {"time", "value", "inTangent", "outTangent"});
        if (!k.contains("time") || !k.contains("value")) Fail(at, "a key needs \"time\" and \"value\"");
        key.time = Float(k["time"], at + "/time");
        key.value = Float(k["value"], at + "/value");
        if (k.contains("inTangent")) key.inTangent = Float(k["inTangent"], at + "/inTangent");
        if (k.contains("outTangent")) key.outTangent = Float(k["outTangent"], at + "/outTangent");
      } else {
        Fail(at, "expected [time, value] or {\"time\", \"value\", ...}, got " + Brief(k));
      }
      curve.AddKey(key);
    }
    return curve;
  }

  void ParseInstance(const json& j, const std::string& where, int parent) {
    CheckKeys(j, where,
              {"template", "id", "name", "tag", "layer", "active", "position", "rotation", "scale",
               "overrides", "children"});
    std::string name = String(j["template"], where + "/template");
    std::shared_ptr<const SceneDescription> t = context_.Template(name, out_.file, where + "/template");
    // Object i of the template becomes offset + i here. With an offset of 5 and an instance placed
    // under object 2, template parents -1, 0, 1 turn into 2, 5, 6.
    int offset = static_cast<int>(out_.objects.size());
    // Compared for the template as a whole, so that one too large fails before its objects are
    // copied.
    if (out_.objects.size() + t->objects.size() > kMaxObjects)
      Fail(where, "more than " + std::to_string(kMaxObjects) + " objects, those of templates included");
    for (const ObjectDescription& source : t->objects) {
      // Works on a copy, because the same parsed template may be shared by other instances.
      ObjectDescription o = source;
      o.parent = source.parent < 0 ? parent : source.parent + offset;
      for (auto& c : o.components)
        for (auto& s : c.fields)
          for (auto& v : s.values)
            if (auto* r = std::get_if<ObjectIndexRef>(&v); r && r->object >= 0) r->object += offset;
      // Worked out before the call, since the order of evaluating arguments is not fixed and `o`
      // is moved from in it.
      int depth = DepthBelow(o.parent);
      AddObject(std::move(o), depth, where);
    }
    // Object `offset` is the template's root, so the instance's own name, pose and flags replace
    // those of the root.
    ParseTransform(j, where, out_.objects[offset]);
    if (j.contains("id")) AddId(j["id"], where + "/id", {offset, -1});
    if (j.contains("overrides")) {
      const json& overrides = j["overrides"];
      std::string at = where + "/overrides";
      if (!overrides.is_object()) Fail(at, std::string("expected an object, got ") + TypeName(overrides));
      // Object paths below the root, the first object of each path winning.
      std::map<std::string, int> byPath;
      // A parent's path is ready before its children need it, as parents come first. A root with
      // Arm, which holds Hand, gives "", "Arm" and "Arm/Hand"; renaming the instance changes no
      // path.
      std::vector<std::string> paths(t->objects.size());
      for (size_t i = 0; i < t->objects.size(); ++i) {
        const ObjectDescription& o = out_.objects[static_cast<size_t>(offset) + i];
        if (i > 0) {
          const std::string& up = paths[static_cast<size_t>(o.parent - offset)];
          paths[i] = up.empty() ? o.name : up + "/" + o.name;
        }
        byPath.try_emplace(paths[i], offset + static_cast<int>(i));
      }
      for (auto& [key, value] : overrides.items()) Override(name, byPath, key, value, at + "/" + Escape(key));
    }
    // Comes after the overrides, so children added by this instance are not reachable through
    // override paths.
    ParseChildren(j, where, offset);
  }

  // "<object path below the template root>/<ComponentType>.<field>"; the root's own components take
  // no path.
  void Override(const std::string& templateName, const std::map<std::string, int>& byPath,
                const std::string& key, const json& value, const std::string& where) {
    // Splits at the last slash and then at the first dot after it: "Arm/Hand/T.f" gives path
    // "Arm/Hand", type "T" and field "f". Dots in the object path do no harm.
    size_t slash = key.rfind('/');
    std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string last = slash == std::string::npos ? key : key.substr(slash + 1);
    size_t dot = last.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
      Fail(where, "an override is named \"<object path>/<ComponentType>.<field>\", not " + Quote(key));
    std::string typeName = last.substr(0, dot), field = last.substr(dot + 1);
    auto found = byPath.find(path);
    if (found == byPath.end())
      Fail(where, "template " + Quote(templateName) + " has no object " + Quote(path));
    int object = found->second;
    const auto& components = out_.objects[static_cast<size_t>(object)].components;
    // The first component of the type is taken; a second one of the same type on the object cannot
    // be overridden.
    for (size_t c = 0; c < components.size(); ++c)
      if (components[c].type->name == typeName)
        return SetField(object, static_cast<int>(c), field, key, value, where);
    Fail(where, "object " + Quote(path.empty() ? templateName : path) + " of template " +
                    Quote(templateName) + " has no " + Cut(typeName));
  }

  // The second pass: ids are known now, so order in the file never matters. Each setting then
  // replaces the component's earlier value of its field, or joins its list.
  void Resolve() {
    for (Setting& s : settings_) {
      // The placeholders are filled before the setting is moved into the component.
      for (const Pending& p : s.refs) s.field.values[p.value] = Lookup(p, *s.field.field);
      auto& fields =
          out_.objects[static_cast<size_t>(s.object)].components[static_cast<size_t>(s.component)].fields;
      auto slot = std::find_if(fields.begin(), fields.end(),
                               [&](const FieldSetting& f) { return f.field == s.field.field; });
      // A field met for the first time is added. Otherwise the earlier value, a template's, is
      // replaced as a whole, so an overridden list is not merged.
      if (slot == fields.end())
        fields.push_back(std::move(s.field));
      else
        *slot = std::move(s.field);
    }
  }

  ObjectIndexRef Lookup(const Pending& p, const FieldInfo& f) const {
    auto it = ids_.find(p.id);
    if (it == ids_.end()) Fail(p.where, "no object or component with id " + Quote(p.id));
    Target t = it->second;
    ObjectIndexRef r{t.object, -1};
    // For an object or transform reference the id may also be that of a component; the result is
    // then the object that carries it.
    if (f.kind != FieldKind::ComponentRef) return r;
    const std::string want = f.targetType().name;
    const auto& components = out_.objects[static_cast<size_t>(t.object)].components;
    // Separates a mistyped type name from a real type that the object simply lacks.
    if (!p.componentType.empty() && !FindComponentType(p.componentType))
      Fail(p.where + "/component", "unknown component type " + Quote(p.componentType));
    // The id names the component itself, so a stated type can only confirm it and must match its
    // name exactly.
    if (t.component >= 0) {
      const std::string& is = components[static_cast<size_t>(t.component)].type->name;
      if (!p.componentType.empty() && p.componentType != is)
        Fail(p.where, Quote(p.id) + " is a " + is + ", not a " + p.componentType);
      r.component = t.component;
    } else {
      // The id names an object, so its components are searched in order. Without a stated type the
      // first that the field accepts wins; with one, the first of exactly that name.
      for (size_t c = 0; c < components.size() && r.component < 0; ++c) {
        const ComponentType& type = *components[c].type;
        if (p.componentType.empty() ? f.accepts(type) : type.name == p.componentType)
          r.component = static_cast<int>(c);
      }
      if (r.component < 0)
        Fail(p.where,
             "object " + Quote(p.id) + " has no " + (p.componentType.empty() ? want : p.componentType));
    }
    const ComponentType& found = *components[static_cast<size_t>(r.component)].type;
    // Still needed after the search: a component chosen by its own id or by a stated type name has
    // not yet been tested against the field.
    if (!f.accepts(found)) Fail(p.where, Quote(p.id) + " refers to a " + found.name + ", not a " + want);
    return r;
  }

  Context& context_;
  fs::path path_;
  SceneDescription out_;
  std::vector<int> depth_;  // of each object of out_, a root being 1
  std::map<std::string, Target> ids_;
  std::vector<Setting> settings_;
  std::map<std::tuple<int, int, ptrdiff_t>, std::string> setBy_;  // the key that set each field
};

// Returns the parsed template, parsing it at most once per Context. `from` and `where` tell which
// file and place asked for it, for the error text.
std::shared_ptr<const SceneDescription> Context::Template(const std::string& name, const std::string& from,
                                                          const std::string& where) {
  auto chain = [&](size_t first) {
    std::string out;
    for (size_t k = first; k < templateStack.size(); ++k) out += Cut(templateStack[k]) + " -> ";
    return out + Cut(name);
  };
  // Must come before the lookup below: a template still being parsed is not in `templates` yet, so
  // a cycle would recurse. With A and B open, asking for A reports "A -> B -> A".
  for (size_t i = 0; i < templateStack.size(); ++i)
    if (templateStack[i] == name) throw Failure{from + ": " + where + ": template cycle " + chain(i)};
  // Applies to finished templates too, as it also stands before the lookup.
  if (templateStack.size() >= kMaxTemplateDepth)
    throw Failure{from + ": " + where + ": templates nest deeper than " + std::to_string(kMaxTemplateDepth) +
                  " levels: " + chain(0)};
  if (auto it = templates.find(name); it != templates.end()) return it->second;
  if (std::string problem = TemplateProblem(name); !problem.empty())
    throw Failure{from + ": " + where + ": " + problem + " (" + TemplateFile(name).generic_string() + ")"};
  // A failure during parsing leaves the name on the stack. That does no harm, since the exception
  // ends at the entry point and the Context goes with it.
  templateStack.push_back(name);
  FileParser parser(*this, TemplateFile(name));
  auto description = std::make_shared<SceneDescription>(parser.ParseTemplate());
  description->name = name;
  templateStack.pop_back();
  // Stored once it is complete, so later instances share a fully resolved description.
  templates[name] = description;
  return description;
}

// "Harbor.scene.json" gives "Harbor". A file without that ending loses just its last extension.
std::string SceneName(const fs::path& file) {
  std::string name = file.filename().string();
  const std::string suffix = ".scene.json";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return file.stem().string();
}

}  // namespace

// False as well when the content root does not exist, because it then has no canonical path to
// compare with.
bool InsideContent(const fs::path& file, const fs::path& contentRoot) {
  std::error_code ec;
  fs::path root = fs::canonical(contentRoot, ec);
  return !ec && LiesInside(file, root);
}

ParseResult ParseScene(const fs::path& file, const fs::path& contentRoot) {
  // Made anew for each call, so parses share no state through it, and templates are read again
  // from their files.
  Context context(contentRoot);
  try {
    FileParser parser(context, file);
    auto description = std::make_shared<SceneDescription>(parser.ParseScene());
    description->name = SceneName(file);
    return {std::move(description), {}};
  } catch (const Failure& f) {
    return {nullptr, f.message};
  } catch (const std::exception& e) {
    // Takes in errors that are not a Failure, such as running out of memory, so that callers get a
    // message here too.
    return {nullptr, file.generic_string() + ": " + e.what()};
  }
}

ParseResult ParseTemplate(const std::string& name, const fs::path& contentRoot) {
  Context context(contentRoot);
  try {
    // Goes through the Context like an instance inside a file does, so the name gets the same
    // checks; the content root stands in as the place that asked.
    return {context.Template(name, contentRoot.generic_string(), "template"), {}};
  } catch (const Failure& f) {
    return {nullptr, f.message};
  } catch (const std::exception& e) {
    return {nullptr, Cut(name) + ": " + e.what()};
  }
}

}  // namespace engine
