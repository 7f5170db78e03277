/*
 * Resolves a path and compares it with the root component by component, so /data/content2 is not
 * taken to lie inside /data/content.
 */
#include "engine/core/ContentPath.h"

#include <algorithm>

namespace engine {

bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& canonicalRoot) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  if (ec || canonicalRoot.empty()) return false;
  auto [r, p] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), real.begin(), real.end());
  // The second test excludes the root itself.
  return r == canonicalRoot.end() && p != real.end();
}

}  // namespace engine
