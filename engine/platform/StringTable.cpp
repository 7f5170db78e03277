#include "engine/platform/StringTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The parsed resource, or why there is none; a language's entries are gathered the first time it is asked
// for.
struct Tables {
  std::string error;
  std::unique_ptr<pugi::xml_document> doc;
  std::unordered_map<std::string, std::shared_ptr<const StringTable::Entries>> languages;
};

struct Resource {
  std::mutex mutex;
  std::string path = "content/lang.xml";
  std::optional<Tables> tables;  // parsed once; a message reads its table from here
};

Resource& TheResource() {
  static Resource r;
  return r;
}

bool ReadBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::string reason;
  if (ReadFileBytes(path, bytes, &reason)) return true;
  *error = path + ": cannot be read (" + reason + ")";
  return false;
}

Tables Parse(const std::string& path) {
  Tables tables;
  std::string bytes;
  if (!ReadBytes(path, &bytes, &tables.error)) return tables;
  tables.doc = std::make_unique<pugi::xml_document>();
  // pugixml never resolves external entities or DTDs; the default parse keeps it that way.
  pugi::xml_parse_result parsed = tables.doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
  if (!parsed) {
    size_t upTo = std::min(bytes.size(), static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
    long line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(upTo), '\n');
    tables.error = path + ":" + std::to_string(line) + ": not valid XML (" + parsed.description() + ")";
    tables.doc.reset();
  }
  return tables;
}

// The entries of the language's element, the first of its name; the first entry of a key counts.
std::shared_ptr<const StringTable::Entries> Language(Tables& tables, const std::string& language) {
  auto& slot = tables.languages[language];
  if (!slot) {
    auto entries = std::make_shared<StringTable::Entries>();
    for (pugi::xml_node entry : tables.doc->document_element().child(language.c_str()).children()) {
      pugi::xml_attribute name = entry.attribute("name");
      if (name) entries->emplace(name.value(), entry.text().get());
    }
    slot = std::move(entries);
  }
  return slot;
}

// Parses on first use and logs a fault once.
Tables& TheTables(Resource& r) {
  if (!r.tables) {
    r.tables = Parse(r.path);
    if (!r.tables->error.empty()) Log::Error("string table ", r.tables->error);
  }
  return *r.tables;
}

}  // namespace

void StringTable::SetResourcePath(const std::string& path) {
  std::lock_guard lock(TheResource().mutex);
  TheResource().path = path;
  TheResource().tables.reset();
}

void StringTable::ForgetResource() {
  std::lock_guard lock(TheResource().mutex);
  TheResource().tables.reset();
}

bool StringTable::Load(std::string* error) {
  Resource& r = TheResource();
  std::lock_guard lock(r.mutex);
  if (!r.tables) r.tables = Parse(r.path);
  if (error) *error = r.tables->error;
  return r.tables->error.empty();
}

StringTable::StringTable(const std::string& language) {
  static const auto kNone = std::make_shared<const Entries>();
  Resource& r = TheResource();
  std::lock_guard lock(r.mutex);
  Tables& tables = TheTables(r);
  entries_ = kNone;
  if (!tables.error.empty()) return;
  if (tables.doc->document_element().child(language.c_str())) {
    entries_ = Language(tables, language);
    return;
  }
  Log::Error("The specified language does not exist: ", language);
  Log::Error("Fallback to English");
  entries_ = Language(tables, "English");
}

std::string StringTable::GetString(const std::string& key) const {
  auto it = entries_->find(key);
  if (it == entries_->end()) {
    Log::Error("The specified string does not exist: ", key);
    return "";
  }
  return it->second;
}

}  // namespace engine
