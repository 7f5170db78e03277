#pragma once
#include <filesystem>

namespace engine {

// Whether `path`, with every symlink followed, lies strictly inside `canonicalRoot` (a canonical path).
// Files named by content (templates, assets, mesh buffers) are opened only when this holds, so neither
// "../" nor a link can lead a file out of the content folder.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& canonicalRoot);

}  // namespace engine
