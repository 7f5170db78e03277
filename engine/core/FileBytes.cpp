/*
 * Reads a file into a string in binary mode, reporting failure through the return value and a
 * reason text.
 */
#include "engine/core/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *reason = "it is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  // An empty file sets failbit on `text` here, yet the call still succeeds with an empty string.
  text << in.rdbuf();
  *bytes = text.str();
  return true;
}

}  // namespace engine
