#pragma once
#include <string>
#include <unordered_map>

namespace engine {

// Localised texts from the XML resource "lang": one child element per language (named with the
// language's English name), each entry `<s name="key">text</s>`. A missing language falls back to
// "English" once; a bad or missing table logs and leaves the table empty, never more.
class StringTable {
 public:
  explicit StringTable(const std::string& language);
  // The text of `key`; logs and returns "" when the language has no such key.
  std::string GetString(const std::string& key) const;
  bool empty() const { return entries_.empty(); }

  // Where the resource lives (default: the content folder's lang.xml).
  static void SetResourcePath(const std::string& path);
  // Forgets the bytes read from disk (tests that rewrite the file).
  static void ForgetResource();

 private:
  std::unordered_map<std::string, std::string> entries_;
};

}  // namespace engine
