#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Saved progress: string keys holding a 32-bit int or float, in one SQLite file (WAL mode).
// Reads come from an in-memory copy of the table; every Set commits before it returns, so a crash of the
// game never loses a write that reported success. Safe to call from several threads.
class Store {
 public:
  // Opens or creates the store file. A damaged file never stops the game: it is renamed aside to
  // "<path>.bad-<unix seconds>" (its -wal file goes along), a fresh store is created at path, and one
  // Log::Error line names both files. If no file can be created at path at all, the store lives in memory.
  static std::unique_ptr<Store> Open(const std::string& path);
  static std::unique_ptr<Store> InMemory();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A missing key, or one holding the other type, reads as the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  bool SetInt(const std::string& key, int value);      // false (and a log line) when it could not be saved
  bool SetFloat(const std::string& key, float value);  // NaN and infinities are refused, never stored
  bool HasKey(const std::string& key) const;
  // Every key with its value, keys ascending (byte order): what a recording starts from.
  std::vector<std::pair<std::string, std::variant<int, float>>> Entries() const;
  void DeleteKey(const std::string& key);
  // Moves the whole WAL into the main file; the game calls it on focus loss, pause and quit.
  void Checkpoint();
  // The file behind the store; empty when it lives in memory.
  const std::string& path() const { return path_; }

 private:
  enum class Kind : std::uint8_t { Int = 0, Float = 1 };
  struct Value {
    Kind kind;
    std::uint32_t bits;  // the int or the float's bit pattern
  };

  Store() = default;
  static std::unique_ptr<Store> TryOpen(const std::string& path, std::string* reason, bool* transient);
  bool Write(const std::string& key, Value value);
  int Load();  // fills the cache from the table; returns an SQLite result code

  std::string path_;
  sqlite3* db_ = nullptr;  // null for an in-memory store: the cache is all there is
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Value> cache_;
};

// The process-wide store game code reads and writes: Prefs::GetInt("LoadLevel", 0). Until a store is
// installed (at startup, before other threads use it) it forwards to an in-memory one.
class Prefs {
 public:
  static void Install(std::unique_ptr<Store> store);  // null installs a fresh in-memory store
  static Store& Current();
  static int GetInt(const std::string& key, int defaultValue = 0) {
    return Current().GetInt(key, defaultValue);
  }
  static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
    return Current().GetFloat(key, defaultValue);
  }
  static bool SetInt(const std::string& key, int value) { return Current().SetInt(key, value); }
  static bool SetFloat(const std::string& key, float value) { return Current().SetFloat(key, value); }
  static bool HasKey(const std::string& key) { return Current().HasKey(key); }
  static void DeleteKey(const std::string& key) { Current().DeleteKey(key); }
  static void Checkpoint() { Current().Checkpoint(); }
};

}  // namespace engine
