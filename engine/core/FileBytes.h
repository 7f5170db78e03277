#pragma once
#include <string>

namespace engine {

// Reads a whole file. A directory opens like an empty file on some systems, so it is refused rather
// than read as nothing; on failure `reason` says why ("it is a directory", or the system's words).
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* reason);

}  // namespace engine
