#include "engine/core/Store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs one statement to completion; the first column of the first row goes to firstRow.
int Run(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstRow) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstRow = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Failures that say nothing about the file itself (another instance holds it, the disk is full or
// failing): moving such a file aside would hide good progress, so the store falls back to memory instead.
bool IsTransient(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_INTERRUPT: return true;
    default: return false;
  }
}

// Renames a damaged store and its journal files out of the way; returns the new name, empty on failure.
std::string MoveAside(const std::string& path) {
  const std::string base = path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string bad = base;
  for (int i = 1; PathExists(bad) && i < 1000; ++i) bad = base + "-" + std::to_string(i);
  if (std::rename(path.c_str(), bad.c_str()) != 0) return {};
  // A stale journal left beside the fresh file would be replayed into it, so none may stay. A non-empty one
  // belongs with the damaged file; the -shm index is rebuilt from the WAL whenever needed.
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::string from = path + suffix;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) continue;
    if (st.st_size == 0 || std::rename(from.c_str(), (bad + suffix).c_str()) != 0) std::remove(from.c_str());
  }
  std::remove((path + "-shm").c_str());
  return bad;
}

}  // namespace

Store::~Store() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_close(db_);
}

std::unique_ptr<Store> Store::InMemory() { return std::unique_ptr<Store>(new Store()); }

std::unique_ptr<Store> Store::TryOpen(const std::string& path, std::string* reason, bool* transient) {
  std::unique_ptr<Store> store(new Store());
  store->path_ = path;
  int rc = sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3* db = store->db_;
  auto fail = [&](int code, std::string why) -> std::unique_ptr<Store> {
    std::replace(why.begin(), why.end(), '\n', ' ');  // quick_check reports span lines; the log wants one
    *reason = std::move(why);
    *transient = IsTransient(code);
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  sqlite3_extended_result_codes(db, 1);
  // Leave a damaged file exactly as found: no checkpoint into it when this connection closes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, 2000);
  if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");

  std::string check;
  if ((rc = Run(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, ErrorText(db));
  if (check != "ok") return fail(SQLITE_CORRUPT, "quick_check: " + check);
  std::string mode;
  if ((rc = Run(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, ErrorText(db));
  if (mode != "wal") return fail(SQLITE_CANTOPEN, "journal mode stays '" + mode + "'");
  if ((rc = Run(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, ErrorText(db));
  // Keys are blobs so any byte string, embedded NULs and invalid UTF-8 included, reads back unchanged.
  rc = Run(db,
           "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
           "value NOT NULL) WITHOUT ROWID");
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                          SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                          &store->delete_, nullptr);
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  if ((rc = store->Load()) != SQLITE_OK) return fail(rc, ErrorText(db));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return store;
}

int Store::Load() {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
    std::string key(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    Value value{};
    switch (sqlite3_column_int(stmt, 1)) {
      case static_cast<int>(Kind::Int):
        value = {Kind::Int, static_cast<std::uint32_t>(sqlite3_column_int(stmt, 2))};
        break;
      case static_cast<int>(Kind::Float): {
        const float f = static_cast<float>(sqlite3_column_double(stmt, 2));
        if (!std::isfinite(f)) continue;
        value = {Kind::Float, std::bit_cast<std::uint32_t>(f)};
        break;
      }
      default: continue;  // a kind this build does not know: keep it in the file, out of the game's view
    }
    cache_.insert_or_assign(std::move(key), value);
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::unique_ptr<Store> Store::Open(const std::string& path) {
  std::string reason;
  bool transient = false;
  if (auto store = TryOpen(path, &reason, &transient)) return store;
  struct stat st;
  if (!transient && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string bad = MoveAside(path);
    if (!bad.empty()) {
      std::string again;
      if (auto store = TryOpen(path, &again, &transient)) {
        Log::Error("Store: '", path, "' is damaged (", reason, "); moved it to '", bad,
                   "' and started a fresh store at '", path, "'");
        return store;
      }
      reason = "moved damaged file to '" + bad + "', then: " + again;
    }
  }
  Log::Error("Store: cannot use '", path, "' (", reason, "); progress is kept in memory only");
  return InMemory();
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end() || it->second.kind != Kind::Int) return defaultValue;
  return static_cast<int>(it->second.bits);
}

float Store::GetFloat(const std::string& key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end() || it->second.kind != Kind::Float) return defaultValue;
  return std::bit_cast<float>(it->second.bits);
}

bool Store::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return cache_.contains(key);
}

std::vector<std::pair<std::string, std::variant<int, float>>> Store::Entries() const {
  std::vector<std::pair<std::string, std::variant<int, float>>> entries;
  {
    std::lock_guard lock(mutex_);
    entries.reserve(cache_.size());
    for (auto& [key, value] : cache_) {
      if (value.kind == Kind::Int)
        entries.emplace_back(key, static_cast<int>(value.bits));
      else
        entries.emplace_back(key, std::bit_cast<float>(value.bits));
    }
  }
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return entries;
}

bool Store::SetInt(const std::string& key, int value) {
  return Write(key, {Kind::Int, static_cast<std::uint32_t>(value)});
}

bool Store::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::Error("Store: refused to save '", key, "': ", value, " is not a finite number");
    return false;
  }
  return Write(key, {Kind::Float, std::bit_cast<std::uint32_t>(value)});
}

bool Store::Write(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  // Game code sets the same value every frame; an unchanged value is already committed.
  if (it != cache_.end() && it->second.kind == value.kind && it->second.bits == value.bits) return true;
  if (db_) {
    if (key.size() > INT_MAX / 2) {
      Log::Error("Store: refused to save a key of ", key.size(), " bytes");
      return false;
    }
    sqlite3_bind_blob(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.kind));
    if (value.kind == Kind::Int) {
      sqlite3_bind_int(upsert_, 3, static_cast<int>(value.bits));
    } else {
      sqlite3_bind_double(upsert_, 3, std::bit_cast<float>(value.bits));
    }
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
      Log::Error("Store: could not save '", key, "' in '", path_, "': ", sqlite3_errmsg(db_));
      sqlite3_reset(upsert_);
      return false;
    }
    sqlite3_reset(upsert_);
  }
  if (it != cache_.end()) {
    it->second = value;
  } else {
    cache_.emplace(key, value);
  }
  return true;
}

void Store::DeleteKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return;
  if (db_) {
    sqlite3_bind_blob(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) {
      Log::Error("Store: could not delete '", key, "' from '", path_, "': ", sqlite3_errmsg(db_));
      sqlite3_reset(delete_);
      return;
    }
    sqlite3_reset(delete_);
  }
  cache_.erase(it);
}

void Store::Checkpoint() {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc != SQLITE_OK) Log::Warning("Store: checkpoint of '", path_, "' failed: ", sqlite3_errmsg(db_));
}

namespace {
std::unique_ptr<Store>& PrefsSlot() {
  static std::unique_ptr<Store> store;
  return store;
}
}  // namespace

void Prefs::Install(std::unique_ptr<Store> store) {
  PrefsSlot() = store ? std::move(store) : Store::InMemory();
}

Store& Prefs::Current() {
  std::unique_ptr<Store>& store = PrefsSlot();
  if (!store) store = Store::InMemory();
  return *store;
}

}  // namespace engine
