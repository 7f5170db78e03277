#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/SceneDescription.h"

namespace engine {

// Either a checked description or the one message that says why the file was refused.
struct ParseResult {
  std::shared_ptr<const SceneDescription> description;
  std::string error;
  explicit operator bool() const { return description != nullptr; }
};

// Read, parse and check a scene file (or content/templates/<name>.template.json) with every template
// it uses. They only read files and the component registry, so they may run on a worker thread.
// Assets and templates are looked up under `contentRoot`.
ParseResult ParseScene(const std::filesystem::path& file,
                       const std::filesystem::path& contentRoot = "content");
ParseResult ParseTemplate(const std::string& name, const std::filesystem::path& contentRoot = "content");

// Whether `file`, every symbolic link on its way followed, lies inside the content folder: the
// parser holds template names and asset paths to it.
bool InsideContent(const std::filesystem::path& file, const std::filesystem::path& contentRoot);

}  // namespace engine
