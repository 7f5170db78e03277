#include "engine/core/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// SQLite keeps no system error for a failed write, but right after the call errno still holds the one of
// the write that failed: it tells a full disk from a file-size limit. Only errors of writing are named, as
// errno also holds what SQLite's own probing for files left behind.
std::string ErrorText(sqlite3* db, int rc, int err) {
  std::string text = ErrorText(db);
  const bool writing = (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL;
  if (writing && (err == EFBIG || err == ENOSPC || err == EDQUOT || err == EIO))
    text += ": " + std::string(std::strerror(err));
  return text;
}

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

// Failures that say nothing about the file's contents (another instance holds it, the disk is full or
// failing, the file or its folder may not be opened or written): moving such a file aside would hide good
// progress, so the store reads it where it can or falls back to memory instead.
bool KeepsTheFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_INTERRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY: return true;
    default: return false;
  }
}

long long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Why a store cannot be written, in the player's terms where the permissions tell.
std::string ReadOnlyReason(const std::string& path, const std::string& sqliteReason) {
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return "the file is read-only";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) return "its folder is read-only";
  return sqliteReason;
}

// A path as an SQLite file URI, so it can carry open parameters whatever characters it holds.
std::string FileUri(const std::string& path, const char* parameter) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + parameter;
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
  if (!createdShm_.empty()) std::remove(createdShm_.c_str());
}

std::unique_ptr<Store> Store::InMemory() { return std::unique_ptr<Store>(new Store()); }

std::unique_ptr<Store> Store::TryOpen(const std::string& path, Access access, std::string* reason,
                                      int* code) {
  std::unique_ptr<Store> store(new Store());
  store->path_ = path;
  store->readOnly_ = access != Access::ReadWrite;
  const bool hadShm = PathExists(path + "-shm");
  int rc =
      access == Access::ReadWrite
          ? sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
          : sqlite3_open_v2(FileUri(path, access == Access::Immutable ? "immutable=1" : "mode=ro").c_str(),
                            &store->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  // A read-only connection may have to create the WAL index; with the permissions of the file it would keep
  // the store read-only after the file is writable again, so it goes when the connection closes.
  if (access == Access::ReadOnly && !hadShm) store->createdShm_ = path + "-shm";
  sqlite3* db = store->db_;
  auto fail = [&](int failure, std::string why) -> std::unique_ptr<Store> {
    std::replace(why.begin(), why.end(), '\n', ' ');  // quick_check reports span lines; the log wants one
    *reason = std::move(why);
    *code = failure;
    return nullptr;
  };
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  sqlite3_extended_result_codes(db, 1);
  errno = 0;
  // Leave a damaged file exactly as found: no checkpoint into it when this connection closes.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, 2000);
  if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
    return fail(SQLITE_READONLY, "file is read-only");

  std::string check;
  if ((rc = Run(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, ErrorText(db));
  if (check != "ok") return fail(SQLITE_CORRUPT, "quick_check: " + check);
  if (access == Access::ReadWrite) {
    std::string mode;
    if ((rc = Run(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
      return fail(rc, ErrorText(db, rc, errno));
    // The WAL could not be created beside the file, so nothing can be written there.
    if (mode != "wal") return fail(SQLITE_READONLY, "journal mode stays '" + mode + "'");
    if ((rc = Run(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, ErrorText(db));
    // Keys are blobs so any byte string, embedded NULs and invalid UTF-8 included, reads back unchanged.
    rc = Run(db,
             "CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
             "value NOT NULL) WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc, errno));
    rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
    rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &store->delete_, nullptr);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
  } else {
    // A file that was never written to by the game has no table yet: it reads as empty.
    std::string tables;
    rc = Run(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &tables);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db));
    if (tables == "0") return store;
  }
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
  int code = SQLITE_OK;
  if (auto store = TryOpen(path, Access::ReadWrite, &reason, &code)) return store;
  // Cannot write, or cannot open for writing what is there (its folder takes no journal index).
  if ((code & 0xff) == SQLITE_READONLY || ((code & 0xff) == SQLITE_CANTOPEN && PathExists(path))) {
    // Only reading is allowed. With no journal to replay the file is all there is, and reading it as
    // immutable leaves nothing beside it; a journal left by a crash holds progress too and is read through
    // SQLite's index, which needs the index file to exist or to be creatable.
    const bool journal = FileSize(path + "-wal") > 0;
    std::string why, note;
    auto store = TryOpen(path, journal ? Access::ReadOnly : Access::Immutable, &why, &code);
    if (!store && journal && KeepsTheFile(code)) {
      store = TryOpen(path, Access::Immutable, &why, &code);
      note = "; its journal '" + path + "-wal' cannot be read here, so its latest changes do not show";
    }
    if (store) {
      Log::Warning("Store: '", path, "' cannot be written (", ReadOnlyReason(path, reason),
                   "): its progress is read, changes last for this session only", note);
      return store;
    }
    reason += "; read-only: " + why;
  }
  struct stat st;
  if (!KeepsTheFile(code) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string bad = MoveAside(path);
    if (!bad.empty()) {
      std::string again;
      if (auto store = TryOpen(path, Access::ReadWrite, &again, &code)) {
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

// Under the lock. The batch's own thread sees the batch's values over the saved ones.
const Store::Value* Store::Find(const std::string& key) const {
  if (OwnsBatch()) {
    if (auto it = batch_.find(key); it != batch_.end()) return it->second ? &*it->second : nullptr;
  }
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

bool Store::OwnsBatch() const { return batchDepth_ > 0 && batchOwner_ == std::this_thread::get_id(); }

bool Store::InOwnBatch(std::unique_lock<std::mutex>& lock) {
  batchEnded_.wait(lock, [&] { return batchDepth_ == 0 || batchOwner_ == std::this_thread::get_id(); });
  return batchDepth_ > 0;
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const Value* value = Find(key);
  if (!value || value->kind != Kind::Int) return defaultValue;
  return static_cast<int>(value->bits);
}

float Store::GetFloat(const std::string& key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  const Value* value = Find(key);
  if (!value || value->kind != Kind::Float) return defaultValue;
  return std::bit_cast<float>(value->bits);
}

bool Store::HasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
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
  return Write(key, Value{Kind::Int, static_cast<std::uint32_t>(value)});
}

bool Store::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    return Refuse(key, Log::Concat(value, " is not a finite number"));
  }
  return Write(key, Value{Kind::Float, std::bit_cast<std::uint32_t>(value)});
}

void Store::DeleteKey(const std::string& key) { Write(key, std::nullopt); }

// A write that is never stored, in the file or in memory; inside a batch it sinks the whole batch.
bool Store::Refuse(std::string_view key, std::string_view why) {
  std::lock_guard lock(mutex_);
  if (OwnsBatch()) batchRefused_ = true;
  Log::Error("Store: refused to save '", key, "': ", why);
  return false;
}

bool Store::Write(const std::string& key, std::optional<Value> value) {
  std::unique_lock lock(mutex_);
  const bool batched = InOwnBatch(lock);
  if (db_ && key.size() > INT_MAX / 2) {
    if (batched) batchRefused_ = true;
    Log::Error("Store: refused to save a key of ", key.size(), " bytes");
    return false;
  }
  if (batched) {
    if (batch_.empty()) batchFirstKey_ = key;
    batch_.insert_or_assign(key, value);
    return true;
  }
  // Game code sets the same value every frame; an unchanged value is already committed, or waits for the
  // next write that reaches the file.
  auto it = cache_.find(key);
  const bool unchanged =
      value ? it != cache_.end() && it->second.kind == value->kind && it->second.bits == value->bits
            : it == cache_.end();
  if (unchanged) return !unsaved_.contains(key);
  Changes changes;
  changes.emplace(key, value);
  return Save(std::move(changes), key);
}

bool Store::Save(Changes changes, std::string_view firstKey) {
  for (const auto& [key, value] : changes) {
    if (value) {
      cache_.insert_or_assign(key, *value);
    } else {
      cache_.erase(key);
    }
  }
  if (!db_) return true;
  // What an earlier failure left unsaved goes along, so the file never holds a later write without it.
  Changes all = std::move(unsaved_);
  unsaved_.clear();
  for (auto& [key, value] : changes) all.insert_or_assign(key, value);
  std::string detail = "the file is read-only";
  const int rc = readOnly_ ? SQLITE_READONLY : Persist(all, &detail);
  if (rc != SQLITE_OK) {
    unsaved_ = std::move(all);
    ReportFailure(rc, firstKey, detail);
    return false;
  }
  if (!failing_.empty()) {
    Log::Info("Store: '", path_, "' takes writes again; the changes kept in memory are saved");
    failing_.clear();
  }
  return true;
}

// One statement commits by itself; several go in one transaction, so they reach the file together or not.
int Store::Persist(const Changes& changes, std::string* detail) {
  const bool several = changes.size() > 1;
  auto failed = [&](int rc) {
    *detail = ErrorText(db_, rc, errno);
    return rc;
  };
  auto exec = [&](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    errno = 0;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) failed(rc);
    sqlite3_finalize(stmt);
    return rc;
  };
  auto rollBack = [&](int rc) {
    if (several && !sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK");
    return rc;
  };
  int rc = SQLITE_OK;
  if (several && (rc = exec("BEGIN IMMEDIATE")) != SQLITE_OK) return rc;
  for (const auto& [key, value] : changes) {
    sqlite3_stmt* stmt = value ? upsert_ : delete_;
    sqlite3_bind_blob(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
      sqlite3_bind_int(stmt, 2, static_cast<int>(value->kind));
      if (value->kind == Kind::Int) {
        sqlite3_bind_int(stmt, 3, static_cast<int>(value->bits));
      } else {
        sqlite3_bind_double(stmt, 3, std::bit_cast<float>(value->bits));
      }
    }
    errno = 0;
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) rc = failed(rc);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return rollBack(rc);
  }
  if (several && (rc = exec("COMMIT")) != SQLITE_OK) return rollBack(rc);
  return SQLITE_OK;
}

void Store::ReportFailure(int code, std::string_view key, std::string_view detail) {
  if (!failing_.insert(code & 0xff).second) return;
  Log::Error("Store: could not save '", key, "' in '", path_, "' (", detail, "); ",
             readOnly_ ? "changes last for this session only"
                       : "changes are kept in memory and saved once the file takes writes again");
}

void Store::Checkpoint() {
  std::lock_guard lock(mutex_);
  if (!db_ || readOnly_) return;
  if (!unsaved_.empty() && !Save({}, std::string(unsaved_.begin()->first))) return;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc != SQLITE_OK) Log::Warning("Store: checkpoint of '", path_, "' failed: ", sqlite3_errmsg(db_));
}

Store::Batch::Batch(Store& store) : store_(store) {
  std::unique_lock lock(store.mutex_);
  outer_ = !store.InOwnBatch(lock);
  if (outer_) {
    store.batchOwner_ = std::this_thread::get_id();
    store.batchRefused_ = false;
  }
  ++store.batchDepth_;
}

Store::Batch::~Batch() {
  if (ended_) return;
  std::lock_guard lock(store_.mutex_);
  End(false);
}

bool Store::Batch::Commit() {
  if (ended_) return false;
  std::lock_guard lock(store_.mutex_);
  return End(true);
}

// Under the store's lock.
bool Store::Batch::End(bool commit) {
  ended_ = true;
  Store& s = store_;
  if (!s.OwnsBatch()) return false;
  if (!outer_) {
    --s.batchDepth_;
    if (!commit) s.batchRefused_ = true;  // the outer batch cannot keep half of what belongs together
    return commit && !s.batchRefused_;
  }
  Changes changes = std::move(s.batch_);
  s.batch_.clear();
  const bool refused = s.batchRefused_;
  s.batchDepth_ = 0;
  s.batchOwner_ = {};
  s.batchEnded_.notify_all();
  if (!commit || changes.empty()) return commit && !refused;
  if (refused) {
    Log::Warning("Store: dropped a batch of ", changes.size(), " writes that cannot be kept whole");
    return false;
  }
  return s.Save(std::move(changes), s.batchFirstKey_);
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
