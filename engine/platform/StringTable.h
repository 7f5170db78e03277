#pragma once
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// Localised texts from the XML resource "lang": one child element per language (named with the
// language's English name), each entry `<s name="key">text</s>` (the first of equal names counts). A
// missing language falls back to "English"; a bad or missing table logs once and leaves the tables empty.
// The resource is read and parsed once, at the first table or Load, and shared by every table after.
class StringTable {
 public:
  explicit StringTable(const std::string& language);
  // The text of `key`; logs and returns "" when the language has no such key.
  std::string GetString(const std::string& key) const;
  bool empty() const { return entries_->empty(); }

  // Where the resource lives (default: the content folder's lang.xml); forgets what was parsed.
  static void SetResourcePath(const std::string& path);
  // Forgets what was parsed (tests that rewrite the file).
  static void ForgetResource();
  // Reads and parses the resource now. False with "<path>: cannot be read (...)" or
  // "<path>:<line>: not valid XML (...)" when it cannot be used.
  static bool Load(std::string* error);

  using Entries = std::unordered_map<std::string, std::string>;

 private:
  std::shared_ptr<const Entries> entries_;
};

}  // namespace engine
