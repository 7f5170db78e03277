#include "engine/platform/StringTable.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Resource {
  std::mutex mutex;
  std::string path = "content/lang.xml";
  std::optional<std::string> bytes;  // read from disk once; parsed anew for every table
};

Resource& TheResource() {
  static Resource r;
  return r;
}

std::string ResourceBytes() {
  Resource& r = TheResource();
  std::lock_guard lock(r.mutex);
  if (!r.bytes) {
    std::ifstream in(r.path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in) Log::Error("string table \"", r.path, "\" cannot be read");
    r.bytes = text.str();
  }
  return *r.bytes;
}

}  // namespace

void StringTable::SetResourcePath(const std::string& path) {
  std::lock_guard lock(TheResource().mutex);
  TheResource().path = path;
  TheResource().bytes.reset();
}

void StringTable::ForgetResource() {
  std::lock_guard lock(TheResource().mutex);
  TheResource().bytes.reset();
}

StringTable::StringTable(const std::string& language) {
  std::string bytes = ResourceBytes();
  if (bytes.empty()) return;
  pugi::xml_document doc;
  // pugixml never resolves external entities or DTDs; the default parse keeps it that way.
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
  if (!parsed) {
    Log::Error("string table is not valid XML at offset ", parsed.offset, ": ", parsed.description());
    return;
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node lang = root.child(language.c_str());
  if (!lang) {
    lang = root.child("English");
    Log::Error("The specified language does not exist: ", language);
    Log::Error("Fallback to English");
  }
  for (pugi::xml_node entry : lang.children()) {
    pugi::xml_attribute name = entry.attribute("name");
    if (name) entries_.emplace(name.value(), entry.text().get());
  }
}

std::string StringTable::GetString(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Log::Error("The specified string does not exist: ", key);
    return "";
  }
  return it->second;
}

}  // namespace engine
