#pragma once
// What the harnesses share: the loaders read files, so each process writes its inputs into a private
// folder under the system's temporary directory, and a broken invariant aborts so libFuzzer keeps the
// input that broke it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

namespace fs = std::filesystem;

// The process's own folder, made on first use and removed at exit.
inline const fs::path& WorkFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "game-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(WorkFolder(), ec);
    });
    return fs::path(pattern);
  }();
  return folder;
}

inline void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

// The game's content folder, copied into the work folder so that no input can touch the real one.
inline fs::path ContentCopy() {
  fs::path copy = WorkFolder() / "content";
  fs::copy(GAME_CONTENT_DIR, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return copy;
}

// GAME_FUZZ_VERBOSE=1 shows what a harness makes of an input (run it on that one file).
inline bool Verbose() {
  static const bool verbose = std::getenv("GAME_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

// Loaders log every refusal; at thousands of inputs a second that is only noise.
inline void Quiet() { engine::Log::SetEnabled(Verbose()); }

inline void Refused(const std::string& message) {
  if (Verbose()) std::fprintf(stderr, "refused: %s\n", message.c_str());
}
inline void Accepted(const std::string& what) {
  if (Verbose()) std::fprintf(stderr, "accepted: %s\n", what.c_str());
}

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "broken invariant: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
