#include "engine/scene/SceneParser.h"

#include "engine/core/Layers.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Thrown with the whole message; caught once at the entry points so nothing half-parsed escapes.
struct Failure {
  std::string message;
};

std::string Escape(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string Place(const std::string& pointer) { return pointer.empty() ? "top level" : pointer; }

// nlohmann keeps the last of two equal keys; a callback watching every object finds the repeat first.
json ReadJson(const fs::path& path, const std::string& display) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{display + ": cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
    int index = -1;
  };
  std::vector<Frame> stack;
  auto callback = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
        stack.push_back({event == json::parse_event_t::object_start, {}, {}, -1});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end: stack.pop_back(); break;
      case json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        if (!stack.back().keys.insert(key).second) {
          std::string pointer;
          for (size_t i = 0; i + 1 < stack.size(); ++i)
            pointer += "/" + (stack[i].object ? Escape(stack[i].key) : std::to_string(stack[i].index));
          throw Failure{display + ": " + Place(pointer) + ": duplicate key \"" + key + "\""};
        }
        stack.back().key = key;
        break;
      }
      case json::parse_event_t::value:
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
        break;
    }
    return true;
  };
  try {
    return json::parse(text.str(), callback);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    size_t bracket = what.find("] ");
    throw Failure{display + ": " + (bracket == std::string::npos ? what : what.substr(bracket + 2))};
  }
}

const char* TypeName(const json& j) { return j.type_name(); }

struct Context {
  fs::path contentRoot;
  std::vector<std::string> templateStack;  // templates being parsed, outermost first
  std::map<std::string, std::shared_ptr<const SceneDescription>> templates;

  std::shared_ptr<const SceneDescription> Template(const std::string& name, const std::string& from,
                                                   const std::string& where);
};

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
      out_.roots.push_back(static_cast<int>(out_.objects.size()));
      ParseNode(objects[i], "/objects/" + std::to_string(i), -1);
    }
    Resolve();
    return std::move(out_);
  }

  SceneDescription ParseTemplate() {
    json root = ReadJson(path_, out_.file);
    out_.roots.push_back(0);
    ParseNode(root, "", -1);
    Resolve();
    return std::move(out_);
  }

  SceneDescription& description() { return out_; }

 private:
  struct Pending {
    int object, component, setting, value;
    std::string id, componentType, where;
  };
  struct Target {
    int object, component;  // component -1 for an object id
  };

  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw Failure{out_.file + ": " + Place(where) + ": " + what};
  }

  void CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) const {
    for (auto& [key, value] : j.items()) {
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) Fail(where + "/" + Escape(key), "unknown key \"" + key + "\"");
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
    if (j.is_number_float()) Fail(where, "expected an integer, got " + j.dump());
    if (!j.is_number_integer()) Fail(where, std::string("expected an integer, got ") + TypeName(j));
    bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                          : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!inRange)
      Fail(where, j.dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(j.get<int64_t>());
  }
  // A layer by number or by its name in the project's table.
  int Layer(const json& j, const std::string& where) const {
    if (!j.is_string()) return Int(j, where, 0, 31);
    int layer = LayerMask::NameToLayer(j.get<std::string>());
    if (layer < 0) Fail(where, "no layer is named " + j.dump());
    return layer;
  }
  float Float(const json& j, const std::string& where) const {
    if (!j.is_number()) Fail(where, std::string("expected a number, got ") + TypeName(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      Fail(where, j.dump() + " is out of range for a float");
    return static_cast<float>(d);
  }
  std::vector<float> Numbers(const json& j, const std::string& where, size_t lo, size_t hi,
                             const char* shape) const {
    if (!j.is_array() || j.size() < lo || j.size() > hi)
      Fail(where, std::string("expected ") + shape + ", got " + j.dump());
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(Float(j[i], where + "/" + std::to_string(i)));
    return out;
  }
  Vector3 Vec3(const json& j, const std::string& where) const {
    auto n = Numbers(j, where, 3, 3, "[x, y, z]");
    return {n[0], n[1], n[2]};
  }

  void ParseNode(const json& j, const std::string& where, int parent) {
    if (!j.is_object()) Fail(where, std::string("expected an object, got ") + TypeName(j));
    if (j.contains("template"))
      ParseInstance(j, where, parent);
    else
      ParseObject(j, where, parent);
  }

  void ParseTransform(const json& j, const std::string& where, ObjectDescription& o) const {
    if (j.contains("name")) o.name = String(j["name"], where + "/name");
    if (j.contains("tag")) o.tag = String(j["tag"], where + "/tag");
    if (j.contains("layer")) o.layer = Layer(j["layer"], where + "/layer");
    if (j.contains("active")) o.active = Bool(j["active"], where + "/active");
    if (j.contains("position")) o.position = Vec3(j["position"], where + "/position");
    if (j.contains("rotation")) o.rotation = Vec3(j["rotation"], where + "/rotation");
    if (j.contains("scale")) o.scale = Vec3(j["scale"], where + "/scale");
  }

  void ParseObject(const json& j, const std::string& where, int parent) {
    CheckKeys(
        j, where,
        {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
    ObjectDescription o;
    o.parent = parent;
    ParseTransform(j, where, o);
    int index = static_cast<int>(out_.objects.size());
    out_.objects.push_back(std::move(o));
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
    if (!type) Fail(where + "/type", "unknown component type \"" + name + "\"");
    if (!type->create) Fail(where + "/type", "component type \"" + name + "\" cannot be created");
    auto& components = out_.objects[object].components;
    int index = static_cast<int>(components.size());
    components.push_back({type, {}});
    if (j.contains("id")) AddId(j["id"], where + "/id", {object, index});
    if (!j.contains("fields")) return;
    const json& fields = j["fields"];
    if (!fields.is_object())
      Fail(where + "/fields", std::string("expected an object, got ") + TypeName(fields));
    for (auto& [key, value] : fields.items())
      SetField(object, index, key, value, where + "/fields/" + Escape(key));
  }

  void AddId(const json& j, const std::string& where, Target target) {
    std::string id = String(j, where);
    if (!ids_.emplace(id, target).second) Fail(where, "duplicate id \"" + id + "\"");
  }

  // Parses a field value and sets it on a component, replacing an earlier setting of the same field.
  void SetField(int object, int component, const std::string& fieldName, const json& j,
                const std::string& where) {
    ComponentDescription& c = out_.objects[object].components[component];
    const FieldInfo* field = c.type->FindField(fieldName);
    if (!field) Fail(where, c.type->name + " has no field \"" + fieldName + "\"");
    FieldSetting setting{field, {}};
    std::vector<Pending> refs;
    if (field->list) {
      if (!j.is_array()) Fail(where, std::string("expected a list, got ") + TypeName(j));
      for (size_t i = 0; i < j.size(); ++i)
        setting.values.push_back(Value(*field, j[i], where + "/" + std::to_string(i), refs, i));
    } else {
      setting.values.push_back(Value(*field, j, where, refs, 0));
    }
    int slot = -1;
    for (size_t i = 0; i < c.fields.size(); ++i)
      if (c.fields[i].field == field) slot = static_cast<int>(i);
    if (slot < 0) {
      slot = static_cast<int>(c.fields.size());
      c.fields.push_back(std::move(setting));
    } else {
      c.fields[slot] = std::move(setting);
    }
    for (auto& r : refs) {
      r.object = object;
      r.component = component;
      r.setting = slot;
      pending_.push_back(std::move(r));
    }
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
        for (auto& [n, v] : f.enumValues) {
          if (n == name) return v;
          names += (names.empty() ? "" : ", ") + n;
        }
        Fail(where, "unknown value \"" + name + "\" of " + f.name + " (one of " + names + ")");
      }
      case FieldKind::Vector2: {
        auto n = Numbers(j, where, 2, 2, "[x, y]");
        return Vector2(n[0], n[1]);
      }
      case FieldKind::Vector3: return Vec3(j, where);
      case FieldKind::Quaternion: return Quaternion::Euler(Vec3(j, where));
      case FieldKind::Color: {
        auto n = Numbers(j, where, 3, 4, "[r, g, b] or [r, g, b, a]");
        return Color(n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f);
      }
      case FieldKind::Curve: return Curve(j, where);
      case FieldKind::ObjectRef:
      case FieldKind::TransformRef:
      case FieldKind::ComponentRef: {
        if (j.is_null()) return ObjectIndexRef{};
        Pending p{-1, -1, -1, static_cast<int>(index), {}, {}, where};
        bool component = f.kind == FieldKind::ComponentRef;
        if (component && j.is_string()) {
          p.id = j.get<std::string>();
        } else if (j.is_object() && j.contains("ref")) {
          if (component)
            CheckKeys(j, where, {"ref", "component"});
          else
            CheckKeys(j, where, {"ref"});
          p.id = String(j["ref"], where + "/ref");
          if (j.contains("component")) p.componentType = String(j["component"], where + "/component");
        } else {
          Fail(where,
               std::string("expected {\"ref\": id}") + (component ? " or an id" : "") + ", got " + j.dump());
        }
        refs.push_back(std::move(p));
        return ObjectIndexRef{};
      }
      case FieldKind::TemplateRef: {
        if (j.is_null()) return TemplateRef{"", context_.contentRoot.generic_string()};
        if (!j.is_object() || !j.contains("template"))
          Fail(where, "expected {\"template\": name}, got " + j.dump());
        CheckKeys(j, where, {"template"});
        std::string name = String(j["template"], where + "/template");
        if (!fs::is_regular_file(TemplatePath(name))) Fail(where, "no template \"" + name + "\"");
        return TemplateRef{name, context_.contentRoot.generic_string()};
      }
      case FieldKind::AssetRef: {
        if (j.is_null()) return AssetRef{};
        if (!j.is_object() || !j.contains("asset"))
          Fail(where, "expected {\"asset\": path}, got " + j.dump());
        CheckKeys(j, where, {"asset"});
        std::string path = String(j["asset"], where + "/asset");
        fs::path relative(path);
        bool escapes = relative.is_absolute() || path.empty();
        for (auto& part : relative) escapes = escapes || part == "..";
        if (escapes || !fs::exists(context_.contentRoot / relative))
          Fail(where, "no asset \"" + path + "\" under content/");
        return AssetRef{path};
      }
    }
    Fail(where, "unsupported field kind");
  }

  AnimationCurve Curve(const json& j, const std::string& where) const {
    if (!j.is_array()) Fail(where, "expected a list of keys, got " + j.dump());
    AnimationCurve curve;
    for (size_t i = 0; i < j.size(); ++i) {
      const json& k = j[i];
      std::string at = where + "/" + std::to_string(i);
      Keyframe key;
      if (k.is_array()) {
        auto n = Numbers(k, at, 2, 2, "[time, value]");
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
        Fail(at, "expected [time, value] or {\"time\", \"value\", ...}, got " + k.dump());
      }
      curve.AddKey(key);
    }
    return curve;
  }

  fs::path TemplatePath(const std::string& name) const {
    return context_.contentRoot / "templates" / (name + ".template.json");
  }

  void ParseInstance(const json& j, const std::string& where, int parent) {
    CheckKeys(j, where,
              {"template", "id", "name", "tag", "layer", "active", "position", "rotation", "scale",
               "overrides", "children"});
    std::string name = String(j["template"], where + "/template");
    std::shared_ptr<const SceneDescription> t = context_.Template(name, out_.file, where + "/template");
    int offset = static_cast<int>(out_.objects.size());
    for (const ObjectDescription& source : t->objects) {
      ObjectDescription o = source;
      o.parent = source.parent < 0 ? parent : source.parent + offset;
      for (auto& c : o.components)
        for (auto& s : c.fields)
          for (auto& v : s.values)
            if (auto* r = std::get_if<ObjectIndexRef>(&v); r && r->object >= 0) r->object += offset;
      out_.objects.push_back(std::move(o));
    }
    ParseTransform(j, where, out_.objects[offset]);
    if (j.contains("id")) AddId(j["id"], where + "/id", {offset, -1});
    if (j.contains("overrides")) {
      const json& overrides = j["overrides"];
      std::string at = where + "/overrides";
      if (!overrides.is_object()) Fail(at, std::string("expected an object, got ") + TypeName(overrides));
      int count = static_cast<int>(t->objects.size());
      for (auto& [key, value] : overrides.items())
        Override(name, offset, count, key, value, at + "/" + Escape(key));
    }
    ParseChildren(j, where, offset);
  }

  // "<object path below the template root>/<ComponentType>.<field>"; the root's own components take
  // no path.
  void Override(const std::string& templateName, int offset, int count, const std::string& key,
                const json& value, const std::string& where) {
    size_t slash = key.rfind('/');
    std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string last = slash == std::string::npos ? key : key.substr(slash + 1);
    size_t dot = last.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
      Fail(where, "an override is named \"<object path>/<ComponentType>.<field>\", not \"" + key + "\"");
    std::string typeName = last.substr(0, dot), field = last.substr(dot + 1);
    std::vector<std::string> paths(count);
    int object = -1;
    for (int i = 0; i < count; ++i) {
      const ObjectDescription& o = out_.objects[offset + i];
      if (i > 0) {
        const std::string& up = paths[o.parent - offset];
        paths[i] = up.empty() ? o.name : up + "/" + o.name;
      }
      if (object < 0 && paths[i] == path) object = offset + i;
    }
    if (object < 0) Fail(where, "template \"" + templateName + "\" has no object \"" + path + "\"");
    const auto& components = out_.objects[object].components;
    for (size_t c = 0; c < components.size(); ++c)
      if (components[c].type->name == typeName)
        return SetField(object, static_cast<int>(c), field, value, where);
    Fail(where, "object \"" + (path.empty() ? templateName : path) + "\" of template \"" + templateName +
                    "\" has no " + typeName);
  }

  // The second pass: ids are known now, so order in the file never matters.
  void Resolve() {
    for (const Pending& p : pending_) {
      FieldSetting& s = out_.objects[p.object].components[p.component].fields[p.setting];
      const FieldInfo& f = *s.field;
      auto it = ids_.find(p.id);
      if (it == ids_.end()) Fail(p.where, "no object or component with id \"" + p.id + "\"");
      Target t = it->second;
      ObjectIndexRef r{t.object, -1};
      if (f.kind == FieldKind::ComponentRef) {
        const std::string want = f.targetType().name;
        const auto& components = out_.objects[t.object].components;
        if (!p.componentType.empty() && !FindComponentType(p.componentType))
          Fail(p.where + "/component", "unknown component type \"" + p.componentType + "\"");
        if (t.component >= 0) {
          const std::string& is = components[t.component].type->name;
          if (!p.componentType.empty() && p.componentType != is)
            Fail(p.where, "\"" + p.id + "\" is a " + is + ", not a " + p.componentType);
          r.component = t.component;
        } else {
          for (size_t c = 0; c < components.size() && r.component < 0; ++c) {
            const ComponentType& type = *components[c].type;
            if (p.componentType.empty() ? f.accepts(type) : type.name == p.componentType)
              r.component = static_cast<int>(c);
          }
          if (r.component < 0)
            Fail(p.where,
                 "object \"" + p.id + "\" has no " + (p.componentType.empty() ? want : p.componentType));
        }
        const ComponentType& found = *components[r.component].type;
        if (!f.accepts(found))
          Fail(p.where, "\"" + p.id + "\" refers to a " + found.name + ", not a " + want);
      }
      s.values[p.value] = r;
    }
  }

  Context& context_;
  fs::path path_;
  SceneDescription out_;
  std::map<std::string, Target> ids_;
  std::vector<Pending> pending_;
};

std::shared_ptr<const SceneDescription> Context::Template(const std::string& name, const std::string& from,
                                                          const std::string& where) {
  for (size_t i = 0; i < templateStack.size(); ++i) {
    if (templateStack[i] != name) continue;
    std::string cycle;
    for (size_t k = i; k < templateStack.size(); ++k) cycle += templateStack[k] + " -> ";
    throw Failure{from + ": " + where + ": template cycle " + cycle + name};
  }
  if (auto it = templates.find(name); it != templates.end()) return it->second;
  fs::path path = contentRoot / "templates" / (name + ".template.json");
  if (!fs::is_regular_file(path))
    throw Failure{from + ": " + where + ": no template \"" + name + "\" (" + path.generic_string() + ")"};
  templateStack.push_back(name);
  FileParser parser(*this, path);
  auto description = std::make_shared<SceneDescription>(parser.ParseTemplate());
  description->name = name;
  templateStack.pop_back();
  templates[name] = description;
  return description;
}

std::string SceneName(const fs::path& file) {
  std::string name = file.filename().string();
  const std::string suffix = ".scene.json";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return file.stem().string();
}

}  // namespace

ParseResult ParseScene(const fs::path& file, const fs::path& contentRoot) {
  Context context{contentRoot, {}, {}};
  try {
    FileParser parser(context, file);
    auto description = std::make_shared<SceneDescription>(parser.ParseScene());
    description->name = SceneName(file);
    return {std::move(description), {}};
  } catch (const Failure& f) {
    return {nullptr, f.message};
  } catch (const std::exception& e) {
    return {nullptr, file.generic_string() + ": " + e.what()};
  }
}

ParseResult ParseTemplate(const std::string& name, const fs::path& contentRoot) {
  Context context{contentRoot, {}, {}};
  try {
    return {context.Template(name, contentRoot.generic_string(), "template"), {}};
  } catch (const Failure& f) {
    return {nullptr, f.message};
  } catch (const std::exception& e) {
    return {nullptr, name + ": " + e.what()};
  }
}

}  // namespace engine
