#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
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
//
// A write the file does not take (disk full, file-size limit, I/O error, read-only file) still holds for
// the rest of the session, so the game plays on as if it had been saved; it is saved with the next write
// that reaches the file. Each kind of failure is logged once, and once more after the file took writes again.
class Store {
 public:
  // Opens or creates the store file. A damaged file never stops the game: it is renamed aside to
  // "<path>.bad-<unix seconds>" (its -wal file goes along), a fresh store is created at path, and one
  // Log::Error line names both files. A file that may only be read (by its permissions or its folder's) is
  // read, never moved: its progress shows and changes last for the session. If no file can be created at
  // path at all, the store lives in memory.
  static std::unique_ptr<Store> Open(const std::string& path);
  static std::unique_ptr<Store> InMemory();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Writes that belong together: while a batch is open, Set and DeleteKey from the thread that opened it
  // join the batch and that thread's reads see them at once; Commit saves them all in one transaction, so
  // a crash leaves all of them in the file or none. A batch destroyed without Commit drops its writes, as
  // does Commit when one of them was refused (a non-finite float). Other threads' writes wait until the
  // batch ends and their reads see the values from before it. A batch opened inside another on the same
  // thread joins the outer one, whose Commit decides for both.
  class Batch {
   public:
    explicit Batch(Store& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // True when every write reached the file (or the store lives in memory). False when one was refused
    // (then none of them holds), or when the file did not take them: then they hold for the session, as
    // any failed write does, and go to the file together with a later write.
    bool Commit();

   private:
    bool End(bool commit);
    Store& store_;
    bool outer_;
    bool ended_ = false;
  };

  // A missing key, or one holding the other type, reads as the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  // False (and a log line) when the value did not reach the file; see above for what holds then.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);  // NaN and infinities are refused, never stored
  bool HasKey(const std::string& key) const;
  // Every key with its value, keys ascending (byte order): what a recording starts from.
  std::vector<std::pair<std::string, std::variant<int, float>>> Entries() const;
  void DeleteKey(const std::string& key);
  // Moves the whole WAL into the main file; the game calls it on focus loss, pause and quit. Changes the
  // file did not take yet are tried once more first.
  void Checkpoint();
  // The file behind the store; empty when it lives in memory.
  const std::string& path() const { return path_; }
  // True when the file is only read: every change lasts for the session only.
  bool readOnly() const { return readOnly_; }

 private:
  enum class Kind : std::uint8_t { Int = 0, Float = 1 };
  struct Value {
    Kind kind;
    std::uint32_t bits;  // the int or the float's bit pattern
  };
  // A key's new value, or nothing when it is deleted.
  using Changes = std::unordered_map<std::string, std::optional<Value>>;
  enum class Access : std::uint8_t { ReadWrite, ReadOnly, Immutable };

  Store() = default;
  static std::unique_ptr<Store> TryOpen(const std::string& path, Access access, std::string* reason,
                                        int* code);
  int Load();  // fills the cache from the table; returns an SQLite result code
  bool Write(const std::string& key, std::optional<Value> value);
  bool Refuse(std::string_view key, std::string_view why);
  // Applies changes to the cache and saves them with the ones still unsaved; false when the file refused.
  bool Save(Changes changes, std::string_view firstKey);
  int Persist(const Changes& changes, std::string* detail);
  void ReportFailure(int code, std::string_view key, std::string_view detail);
  // Waits until no other thread holds a batch; true when the calling thread holds one.
  bool InOwnBatch(std::unique_lock<std::mutex>& lock);
  bool OwnsBatch() const;
  const Value* Find(const std::string& key) const;

  std::string path_;
  sqlite3* db_ = nullptr;  // null for an in-memory store: the cache is all there is
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  bool readOnly_ = false;
  std::string createdShm_;  // an index file the read-only connection made, removed again on close
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Value> cache_;
  Changes unsaved_;        // held in the cache, not yet in the file
  std::set<int> failing_;  // kinds of failure already logged since the file last took a write

  std::condition_variable batchEnded_;
  std::thread::id batchOwner_;
  int batchDepth_ = 0;
  bool batchRefused_ = false;
  Changes batch_;
  std::string batchFirstKey_;  // names the batch in log lines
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
