/*
 * Tests a persistent key-value store, first for the behaviour that a file store and a memory store
 * share, then for what only a file can suffer: killed writers, damaged bytes, a size limit and
 * missing permissions. Many checks reopen the file, since the open store could answer from its own
 * copy. What kills a process or changes it as a whole happens in a forked child, and the parent
 * then judges the file or the exit status. The children leave by _exit or a signal, so they never
 * run the destructor that removes the parent's temporary folder.
 */
#include "engine/core/Store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives a test a folder of its own and removes it with its contents at the end of scope. Declare
// it before the stores opened in it, so that they close before the folder goes.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/store_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().string());
  }
  return found;
}

// The same behaviour is asked of a file store and of the memory-only one.
class StoreKinds : public testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<Store> Make() {
    return GetParam() ? Store::Open(dir_.File("store.db")) : Store::InMemory();
  }
  // Reopens a file store so checks also see what reached the file; a memory store is kept.
  void Reopen(std::unique_ptr<Store>& store) {
    if (!GetParam()) return;
    // The old store is destroyed first: assigning straight away would open the file a second time
    // while the old store still holds it.
    store.reset();
    store = Store::Open(dir_.File("store.db"));
  }
  TempDir dir_;
};

// The bool picks the kind, false for memory and true for a file, and the lambda turns it into the
// last part of the test's name.
INSTANTIATE_TEST_SUITE_P(Store, StoreKinds, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

// Reading a missing key must not store the default: the same key answers 0 and then 42.
TEST_P(StoreKinds, MissingKeyReadsAsCallersDefault) {
  auto store = Make();
  EXPECT_FALSE(store->HasKey("LoadLevel"));
  EXPECT_EQ(store->GetInt("LoadLevel"), 0);
  EXPECT_EQ(store->GetInt("LoadLevel", 42), 42);
  EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
  EXPECT_EQ(store->GetFloat("Volume", 0.75f), 0.75f);
}

// Floats are compared by their bits, since -0.0f == 0.0f would hide a lost sign. Defaults of 99
// make a missing key fail even where the stored value is 0.
TEST_P(StoreKinds, ValuesRoundTripBitForBit) {
  const int ints[] = {0, 1, -1, 17, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const float floats[] = {0.0f,
                          -0.0f,
                          1.5f,
                          -3.25f,
                          0.1f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::denorm_min()};
  auto store = Make();
  ASSERT_TRUE(store->SetInt("overwritten", 5));
  ASSERT_TRUE(store->SetInt("overwritten", 6));
  for (size_t i = 0; i < std::size(ints); ++i) ASSERT_TRUE(store->SetInt("i" + std::to_string(i), ints[i]));
  for (size_t i = 0; i < std::size(floats); ++i) {
    ASSERT_TRUE(store->SetFloat("f" + std::to_string(i), floats[i]));
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
    EXPECT_EQ(store->GetInt("overwritten"), 6);
    for (size_t i = 0; i < std::size(ints); ++i)
      EXPECT_EQ(store->GetInt("i" + std::to_string(i), 99), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("f" + std::to_string(i), 99.0f)),
                std::bit_cast<std::uint32_t>(floats[i]))
          << floats[i];
    }
    Reopen(store);
  }
}

// Coins gets the same 300 after the delete as before it, so a store that skips writes of an
// unchanged value has to forget that value on delete.
TEST_P(StoreKinds, DeletedKeyIsGoneAndStaysGone) {
  auto store = Make();
  ASSERT_TRUE(store->SetInt("Coins", 300));
  ASSERT_TRUE(store->SetFloat("Fuel", 0.5f));
  EXPECT_TRUE(store->HasKey("Coins"));
  store->DeleteKey("Coins");
  store->DeleteKey("NeverSet");
  EXPECT_FALSE(store->HasKey("Coins"));
  EXPECT_EQ(store->GetInt("Coins", -1), -1);
  Reopen(store);
  EXPECT_FALSE(store->HasKey("Coins"));
  EXPECT_EQ(store->GetFloat("Fuel"), 0.5f);
  // Setting again after a delete must write again, not trust a stale copy.
  ASSERT_TRUE(store->SetInt("Coins", 300));
  Reopen(store);
  EXPECT_EQ(store->GetInt("Coins"), 300);
}

// The last setter decides a key's type: "zero" is set as an int and then as a float, so GetInt
// falls back to its default 7. The defaults differ from the stored numbers, so that a converted
// value would be noticed.
TEST_P(StoreKinds, KeyHoldsOneTypeAndOtherGetterGivesDefault) {
  auto store = Make();
  ASSERT_TRUE(store->SetInt("a", 5));
  ASSERT_TRUE(store->SetFloat("b", 2.5f));
  // Same bits, other type: 0 and 0.0f must not be mistaken for one another.
  ASSERT_TRUE(store->SetInt("zero", 0));
  ASSERT_TRUE(store->SetFloat("zero", 0.0f));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(store->GetFloat("a", 9.5f), 9.5f);
    EXPECT_EQ(store->GetInt("b", 7), 7);
    EXPECT_EQ(store->GetInt("zero", 7), 7);
    EXPECT_EQ(store->GetFloat("zero", 7.0f), 0.0f);
    Reopen(store);
  }
  ASSERT_TRUE(store->SetFloat("a", 1.25f));
  Reopen(store);
  EXPECT_EQ(store->GetInt("a", 7), 7);
  EXPECT_EQ(store->GetFloat("a"), 1.25f);
}

// Each refused write logs one error, hence 2 per value. A refusal must leave both kinds of key
// alone: one that never existed and one that holds 3.0f.
TEST_P(StoreKinds, NonFiniteFloatsAreRefusedAndNothingIsStored) {
  const float refused[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  auto store = Make();
  ASSERT_TRUE(store->SetFloat("kept", 3.0f));
  for (float value : refused) {
    SCOPED_TRACE(value);
    LogCapture capture;
    EXPECT_FALSE(store->SetFloat("new", value));
    EXPECT_FALSE(store->SetFloat("kept", value));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_FALSE(store->HasKey("new"));
    EXPECT_EQ(store->GetFloat("kept"), 3.0f);
  }
  Reopen(store);
  EXPECT_FALSE(store->HasKey("new"));
  EXPECT_EQ(store->GetFloat("kept"), 3.0f);
}

TEST_P(StoreKinds, BatchSavesAllItsWritesAtCommitAndItsReadsSeeThemAtOnce) {
  auto store = Make();
  ASSERT_TRUE(store->SetInt("LastFinished", 43));
  ASSERT_TRUE(store->SetInt("Gone", 1));
  {
    Store::Batch batch(*store);
    EXPECT_TRUE(store->SetInt("Quality", 2));
    EXPECT_TRUE(store->SetFloat("Sensitivity", 2.0f));
    EXPECT_TRUE(store->SetInt("LastFinished", 44));
    store->DeleteKey("Gone");
    EXPECT_EQ(store->GetInt("Quality"), 2);
    EXPECT_EQ(store->GetFloat("Sensitivity"), 2.0f);
    EXPECT_EQ(store->GetInt("LastFinished"), 44);
    EXPECT_FALSE(store->HasKey("Gone"));
    EXPECT_TRUE(batch.Commit());
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as committed" : "after reopening");
    EXPECT_EQ(store->GetInt("Quality"), 2);
    EXPECT_EQ(store->GetFloat("Sensitivity"), 2.0f);
    EXPECT_EQ(store->GetInt("LastFinished"), 44);
    EXPECT_FALSE(store->HasKey("Gone"));
    Reopen(store);
  }
}

// A batch left without Commit, one holding a refused write, and one whose inner batch was left: none keeps
// anything, in memory or in the file, and what was there before stays.
TEST_P(StoreKinds, BatchThatFailsLeavesNothing) {
  // A batch is all or nothing: one refused write or one abandoned inner batch makes the outer
  // Commit return false, even though the other writes were fine. The first case returns false
  // itself, as it never calls Commit.
  const struct {
    const char* name;
    std::function<bool(Store&)> run;  // writes "a" and "b" in a batch; returns what Commit said
  } cases[] = {
      {"not committed",
       [](Store& s) {
         Store::Batch batch(s);
         s.SetInt("a", 1);
         s.SetInt("b", 2);
         return false;
       }},
      {"a refused write",
       [](Store& s) {
         Store::Batch batch(s);
         s.SetInt("a", 1);
         EXPECT_FALSE(s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
         s.SetInt("b", 2);
         return batch.Commit();
       }},
      {"an inner batch not committed",
       [](Store& s) {
         Store::Batch outer(s);
         s.SetInt("a", 1);
         {
           Store::Batch inner(s);
           s.SetInt("b", 2);
         }
         return outer.Commit();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = Make();
    // The 7 has to come back after the batch wrote 1 over it, which tells undoing from mere
    // deleting.
    ASSERT_TRUE(store->SetInt("a", 7));
    EXPECT_FALSE(c.run(*store));
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(store->GetInt("a"), 7);
      EXPECT_FALSE(store->HasKey("b"));
      EXPECT_FALSE(store->HasKey("nan"));
      Reopen(store);
    }
    // The store takes writes as before, batched or not.
    Store::Batch batch(*store);
    store->SetInt("b", 3);
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(store->GetInt("b"), 3);
    store.reset();
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
  }
}

// While a batch is open, another thread reads the state from before it, and its write waits until
// the batch ends. So the reader gets 1, the batch's own thread 2, and the waiting writer's 3 is
// what remains.
TEST(Store, OtherThreadsSeeNeitherTheBatchNorWriteIntoIt) {
  auto store = Store::InMemory();
  ASSERT_TRUE(store->SetInt("k", 1));
  std::atomic<bool> written = false;
  int seenDuringBatch = -1;
  std::thread other;
  {
    Store::Batch batch(*store);
    store->SetInt("k", 2);
    // Joined while the batch is open, so the test hangs here if a read has to wait for the batch.
    std::thread([&] { seenDuringBatch = store->GetInt("k"); }).join();
    other = std::thread([&] {
      store->SetInt("k", 3);
      written = true;
    });
    // Gives the writer time to get past the batch if it could. On a slow machine the check may
    // prove less, but the delay cannot make it fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written) << "a write from another thread went past the open batch";
    EXPECT_EQ(store->GetInt("k"), 2);
    EXPECT_TRUE(batch.Commit());
  }
  // Joined only after the batch's scope has closed; joining inside it would wait for a thread that
  // itself waits for the batch.
  other.join();
  EXPECT_EQ(seenDuringBatch, 1);
  EXPECT_EQ(store->GetInt("k"), 3);
}

// A writer of five-key batches is SIGKILLed at random moments: every batch it reported committed is in
// the file, and no batch is there in part.
TEST(Store, KilledBatchWriterLeavesWholeBatches) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  const char* parts[] = {"Quality", "Audio", "Vibration", "Sensitivity", "SteerMethod"};
  auto key = [](const char* part, int i) { return part + ("/" + std::to_string(i)); };
  std::mt19937 rng(20240612);
  std::uniform_int_distribution<int> delayUs(0, 12000);
  std::vector<int> acked;
  int next = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child runs until SIGKILL, unless a commit fails (exit status 2) or a report does (3), so
    // the parent can tell a writer that gave up from one that was killed.
    if (pid == 0) {
      close(fds[0]);
      auto store = Store::Open(path);
      for (int i = next;; ++i) {
        Store::Batch batch(*store);
        for (const char* part : parts) store->SetInt(key(part, i), i);
        if (!batch.Commit()) _exit(2);
        // Reported only after Commit returned true. An int is small enough for a pipe to take it
        // whole, so a kill leaves no half number behind.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    // Unless the parent closes its own write end, the read loop below never sees the end of the
    // pipe.
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit status " << WEXITSTATUS(status);
    int value;
    while (read(fds[0], &value, sizeof value) == sizeof value) acked.push_back(value);
    close(fds[0]);

    auto store = Store::Open(path);
    // A store that fell back to memory has an empty path, so this makes sure that the file itself
    // is being read.
    ASSERT_EQ(store->path(), path);
    // The batch after the last reported one may have been committed without its report. With
    // reports up to 7, batches 0 to 8 are checked and the next round starts at 9; if that round
    // reports nothing, last is max(9, 8) = 9.
    const int last = acked.empty() ? next : std::max(next, acked.back() + 1);
    for (int i = 0; i <= last; ++i) {
      int present = 0;
      for (const char* part : parts) present += store->HasKey(key(part, i));
      ASSERT_TRUE(present == 0 || present == 5) << "batch " << i << " has " << present << " of its 5 keys";
    }
    // One key is enough here, as the loop above has shown that a batch has all five keys or none.
    for (int i : acked) ASSERT_TRUE(store->HasKey(key(parts[4], i))) << "batch " << i << " was reported done";
    next = last + 1;  // past a batch that may have landed unreported
  }
  EXPECT_GT(acked.size(), 40u) << "the writer hardly ever got to commit; the test proves little";
}

TEST(Store, OddKeysReadBackExactlyAfterReopening) {
  // Keys with a NUL get an explicit length, since a plain literal would end at it. The letter e is
  // written \x65 because a plain e would be read as one more hex digit of \xa7. Pairs such as a
  // and A, or 999 and 1000 k's, catch keys that are folded or cut short.
  const std::string keys[] = {
      "",
      "a",
      "A",
      "a/b",
      "a/b/",
      "<tag attr=\"1\">",
      "it's",
      "\"quoted\"",
      "x'); DROP TABLE prefs; --",
      "%_*?",
      "tab\there\nnewline",
      std::string("nul\0inside", 10),
      std::string("nul\0", 4),
      "T\xc3\xbcrk\xc3\xa7\x65 \xc4\x9f\xc4\xb1\xc5\x9f",  // Türkçe ğış
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",              // 日本語
      "\xf0\x9f\x9a\x9a",                                  // a truck emoji
      "\xff\xfe not utf-8",
      std::string(1000, 'k'),
      std::string(999, 'k'),
  };
  TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = Store::Open(path);
    // Values start at 1, so that a missing key, which reads as 0, cannot pass for the first one.
    for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(store->SetInt(keys[i], static_cast<int>(i) + 1));
  }
  auto store = Store::Open(path);
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 1) << "key #" << i;
  }
  // Neither was ever set, but both are beginnings of stored keys: "nul" would exist if a key were
  // cut at its NUL byte.
  EXPECT_FALSE(store->HasKey("nul"));
  EXPECT_FALSE(store->HasKey("a/"));
}

// Each copy is opened under its own name with no WAL file beside it, so its answer comes from the
// main file alone.
TEST(Store, CheckpointMovesWritesIntoTheMainFile) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  auto store = Store::Open(path);
  ASSERT_TRUE(store->SetInt("LoadLevel", 4));
  // Only the main file is copied: a write still in the WAL is not in it.
  fs::copy_file(path, dir.File("before.db"));
  store->Checkpoint();
  fs::copy_file(path, dir.File("after.db"));
  EXPECT_FALSE(Store::Open(dir.File("before.db"))->HasKey("LoadLevel"));
  EXPECT_EQ(Store::Open(dir.File("after.db"))->GetInt("LoadLevel"), 4);
}

// A writer is SIGKILLed at random moments; every write it had reported done must survive, and the file
// must open without being taken for damaged.
TEST(Store, KilledWriterLosesNoReturnedWrite) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 12000);
  std::vector<int> acked;  // every sequence number a writer reported, over all rounds
  int next = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto store = Store::Open(path);
      for (int i = next;; ++i) {
        // Two separate writes, not a batch: a kill between them may leave seq/8 stored while last
        // is still 7.
        if (!store->SetInt("seq/" + std::to_string(i), i) || !store->SetInt("last", i)) _exit(2);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit status " << WEXITSTATUS(status);
    const size_t before = acked.size();
    int value;
    while (read(fds[0], &value, sizeof value) == sizeof value) acked.push_back(value);
    close(fds[0]);

    LogCapture capture;
    auto store = Store::Open(path);
    ASSERT_EQ(capture.Count(LogLevel::Error), 0);
    ASSERT_EQ(store->path(), path);
    for (int i : acked) ASSERT_EQ(store->GetInt("seq/" + std::to_string(i), -1), i);
    if (acked.size() > before) {
      // last may be one ahead of the reports: with 7 the newest report, the writer may have stored
      // 8 before it died. The next round starts at 8 again, which only rewrites the same values.
      EXPECT_GE(store->GetInt("last", -1), acked.back());
      next = acked.back() + 1;
    }
  }
  EXPECT_GT(acked.size(), 50u) << "the writer hardly ever got to write; the test proves little";
  EXPECT_TRUE(FilesStartingWith(dir.path(), "store.db.bad").empty());
}

// One way to harm a closed store file. The name also ends the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedStore : public testing::TestWithParam<Damage> {};

// The cases cut the file in half, replace it with pseudo-random bytes or with text, or overwrite
// the 300 bytes from 8292 on. Those lie inside the third 4096-byte block, so the start of the file
// stays intact and the damage sits deeper in.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedStore,
    testing::Values(
        Damage{"Truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        Damage{"Garbage",
               [](const std::string& p) {
                 std::mt19937 rng(7);
                 std::string bytes(20000, '\0');
                 for (char& c : bytes) c = static_cast<char>(rng());
                 WriteBytes(p, bytes);
               }},
        Damage{"TextFile", [](const std::string& p) { WriteBytes(p, "LoadLevel=3\nCoins=200\n"); }},
        Damage{"OverwrittenPage",
               [](const std::string& p) {
                 std::string bytes = ReadBytes(p);
                 for (size_t i = 4096 * 2 + 100; i < 4096 * 2 + 400; ++i) bytes[i] = '\x5a';
                 WriteBytes(p, bytes);
               }}),
    [](const auto& info) { return info.param.name; });

TEST_P(DamagedStore, IsMovedAsideAndReplacedByAFreshStore) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  {
    auto store = Store::Open(path);
    // Each key is at least 67 bytes long, so 400 of them take over 26,000 bytes. That passes the
    // size check of 16,384 below, which in turn ensures that the bytes OverwrittenPage writes over
    // exist.
    for (int i = 0; i < 400; ++i)
      ASSERT_TRUE(store->SetInt("level/" + std::to_string(i) + std::string(60, 'x'), i));
  }
  ASSERT_GT(fs::file_size(path), 4096u * 4);
  GetParam().apply(path);
  // Kept to show that the file is moved as it is; trying to repair it first would change its
  // bytes.
  const std::string damaged = ReadBytes(path);

  LogCapture capture;
  auto store = Store::Open(path);
  ASSERT_EQ(store->path(), path);
  EXPECT_FALSE(store->HasKey("level/1" + std::string(60, 'x')));
  ASSERT_TRUE(store->SetInt("LoadLevel", 2));

  const auto aside = FilesStartingWith(dir.path(), "store.db.bad-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), damaged) << "the damaged file must be kept as it was";
  ASSERT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(aside[0]));
  EXPECT_TRUE(capture.Contains("'" + path + "'"));

  store.reset();
  capture.Clear();
  // The replacement must itself be a sound file: it keeps the new value and opens without another
  // error.
  EXPECT_EQ(Store::Open(path)->GetInt("LoadLevel"), 2);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

// Opening moves the damaged file aside and puts a new one at the path, which the second WriteBytes
// damages again. The two come moments apart, so a name resting on the time in seconds alone could
// clash and cost the first file.
TEST(Store, SecondDamageGetsItsOwnAsideName) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  WriteBytes(path, std::string(5000, 'a'));
  Store::Open(path).reset();
  WriteBytes(path, std::string(5000, 'b'));
  Store::Open(path).reset();
  const auto aside = FilesStartingWith(dir.path(), "store.db.bad-");
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_NE(ReadBytes(aside[0]), ReadBytes(aside[1]));
}

// The store does not create missing parent folders. It logs one error and goes on in memory, and
// an empty path() tells the caller that there is no file behind it.
TEST(Store, UncreatablePathFallsBackToMemory) {
  TempDir dir;
  LogCapture capture;
  auto store = Store::Open(dir.File("missing/folder/store.db"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_TRUE(capture.Contains(dir.File("missing/folder/store.db")));
  EXPECT_TRUE(store->path().empty());
  ASSERT_TRUE(store->SetInt("LoadLevel", 3));
  EXPECT_EQ(store->GetInt("LoadLevel"), 3);
  EXPECT_FALSE(fs::exists(dir.File("missing")));
}

// Runs body in a child process and expects it to end normally with no failed check: for what changes
// the whole process (a file-size limit, the user). Failures print from the child.
void InChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    // A failed ASSERT in body only returns from body, so the result is carried to the parent as
    // the exit status. _exit skips the destructors of objects copied from the parent, such as its
    // TempDir.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The game ignores SIGXFSZ, so a file-size limit makes writes fail with EFBIG: reported once, never a
// crash; the session keeps its changes and saves them all once the file grows again.
TEST(Store, FileSizeLimitIsReportedOnceAndTheChangesAreSavedWhenItLifts) {
  TempDir dir;
  const std::string path = dir.File("store.db");
  InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    auto store = Store::Open(path);
    ASSERT_TRUE(store->SetInt("LastFinished", 43));
    ASSERT_TRUE(store->SetInt("Doomed", 1));
    store->Checkpoint();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is changed; the hard one stays, so raising the soft one again needs no
    // privilege.
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 1024;  // below the WAL's first frame: nothing more is written
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    LogCapture capture;
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(store->SetInt("level/" + std::to_string(i), i));
    store->DeleteKey("Doomed");
    {
      Store::Batch batch(*store);
      store->SetInt("Quality", 2);
      store->SetFloat("Sensitivity", 2.0f);
      // Unlike a batch with a refused write, this one fails because of the file, so its values
      // stay readable in the session, as the checks below expect.
      EXPECT_FALSE(batch.Commit());
    }
    store->Checkpoint();
    // Fifty sets, a delete, a batch and a checkpoint have met the limit by now, yet there is one
    // error line.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("'" + path + "'"));
    EXPECT_TRUE(capture.Contains(std::strerror(EFBIG))) << "the cause is named";
    EXPECT_EQ(store->GetInt("level/49"), 49);
    EXPECT_EQ(store->GetInt("Quality"), 2);
    EXPECT_FALSE(store->HasKey("Doomed"));
    // A second store on the same file shows what is really in it: level/0 was set for the session
    // but never reached the file, hence the -1.
    EXPECT_EQ(Store::Open(path)->GetInt("level/0", -1), -1);

    limit.rlim_cur = unlimited;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    capture.Clear();
    // One write that succeeds carries the whole backlog with it, the delete included. The second
    // store below reads it from the file while the first is still open.
    EXPECT_TRUE(store->SetInt("LoadLevel", 1));
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(capture.Count(LogLevel::Info), 1) << "the recovery is logged";
    auto reopened = Store::Open(path);
    EXPECT_EQ(reopened->GetInt("LastFinished"), 43);
    EXPECT_EQ(reopened->GetInt("level/49"), 49);
    EXPECT_EQ(reopened->GetInt("Quality"), 2);
    EXPECT_EQ(reopened->GetFloat("Sensitivity"), 2.0f);
    EXPECT_EQ(reopened->GetInt("LoadLevel"), 1);
    EXPECT_FALSE(reopened->HasKey("Doomed"));
  });
}

std::vector<std::string> FolderListing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted to let two listings be compared.
  std::sort(names.begin(), names.end());
  return names;
}

// Root writes through any permission, so checks of what a player may not write run as nobody.
uid_t Player() { return geteuid() == 0 ? 65534 : geteuid(); }

// Changes the whole process for good, so call it only inside InChild. Groups and gid go first,
// because after setuid the process no longer has the right to change them.
void BecomePlayer() {
  if (geteuid() != 0) return;
  ASSERT_EQ(setgroups(0, nullptr), 0);
  ASSERT_EQ(setgid(Player()), 0);
  ASSERT_EQ(setuid(Player()), 0);
}

// What a player's store looks like on disk: progress in the main file, and optionally a newer key still
// in the journal files a crash leaves beside it.
void MakePlayerStore(const TempDir& dir, bool journal, bool journalIndex) {
  TempDir work;
  auto store = Store::Open(work.File("store.db"));
  ASSERT_TRUE(store->SetInt("LastFinished", 43));
  ASSERT_TRUE(store->SetFloat("Challange31", 87.5f));
  store->Checkpoint();
  ASSERT_TRUE(store->SetInt("InJournal", 7));
  // Copied while the store is still open: closing it would fold the WAL into the main file and
  // remove it, and InJournal would no longer be a key that only the journal holds.
  fs::copy_file(work.File("store.db"), dir.File("store.db"));
  if (journal) fs::copy_file(work.File("store.db-wal"), dir.File("store.db-wal"));
  if (journalIndex) fs::copy_file(work.File("store.db-shm"), dir.File("store.db-shm"));
}

// Files the player cannot write.
struct ReadOnlyCase {
  const char* name;
  bool journal, journalIndex;
  mode_t fileMode, folderMode;
  bool journalShows;  // whether the key only in the journal can be read
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyStore : public testing::TestWithParam<ReadOnlyCase> {};

// File mode 0444 forbids writing the file itself, folder mode 0555 forbids making or renaming
// files beside it. In a 0755 folder a missing index can still be made, so the journal's key shows
// there even when no index was copied.
INSTANTIATE_TEST_SUITE_P(
    Store, ReadOnlyStore,
    testing::Values(ReadOnlyCase{"File", false, false, 0444, 0755, false},
                    ReadOnlyCase{"Folder", false, false, 0644, 0555, false},
                    ReadOnlyCase{"FileLeftByACrash", true, true, 0444, 0755, true},
                    ReadOnlyCase{"FileLeftByACrashWithoutItsIndex", true, false, 0444, 0755, true},
                    ReadOnlyCase{"FolderLeftByACrash", true, true, 0444, 0555, true},
                    // SQLite cannot read a journal without its index file and cannot make one here.
                    ReadOnlyCase{"FolderLeftByACrashWithoutItsIndex", true, false, 0644, 0555, false}),
    [](const auto& info) { return info.param.name; });

TEST_P(ReadOnlyStore, IsReadWhereItIsAndRefusesWritesWithOneLine) {
  const ReadOnlyCase& c = GetParam();
  TempDir dir;
  MakePlayerStore(dir, c.journal, c.journalIndex);
  const std::string path = dir.File("store.db");
  const std::string bytes = ReadBytes(path);
  const auto files = FolderListing(dir.path());
  const uid_t player = Player();
  for (const auto& name : files) {
    ASSERT_EQ(chown(dir.File(name).c_str(), player, player), 0);
    ASSERT_EQ(chmod(dir.File(name).c_str(), c.fileMode), 0);
  }
  ASSERT_EQ(chown(dir.path().c_str(), player, player), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), c.folderMode), 0);

  InChild([&] {
    BecomePlayer();
    LogCapture capture;
    auto store = Store::Open(path);
    EXPECT_EQ(store->path(), path);
    EXPECT_TRUE(store->readOnly());
    EXPECT_EQ(store->GetInt("LastFinished"), 43);
    EXPECT_EQ(store->GetFloat("Challange31"), 87.5f);
    EXPECT_EQ(store->GetInt("InJournal", -1), c.journalShows ? 7 : -1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("'" + path + "' cannot be written"));

    // Changes last for the session; the file refuses them all with one line.
    capture.Clear();
    // The last of the twenty writes is 44 + 19 = 63, which is what the session reads back although
    // each SetInt returned false.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(store->SetInt("LastFinished", 44 + i));
    EXPECT_FALSE(store->SetFloat("Sensitivity", 2.0f));
    store->DeleteKey("Challange31");
    {
      Store::Batch batch(*store);
      store->SetInt("Quality", 2);
      EXPECT_FALSE(batch.Commit());
    }
    store->Checkpoint();
    EXPECT_EQ(store->GetInt("LastFinished"), 63);
    EXPECT_EQ(store->GetInt("Quality"), 2);
    EXPECT_FALSE(store->HasKey("Challange31"));
    // The refusals since the Clear, from single writes to the batch, add up to one error, and the
    // warning given at opening is not repeated.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(capture.Contains("read-only"));
    store.reset();
  });
  // The file stays as it was, where it was, with nothing left beside it.
  EXPECT_TRUE(ReadBytes(path) == bytes) << "the store file changed";
  EXPECT_EQ(FolderListing(dir.path()), files);
  chmod(dir.path().c_str(), 0755);  // so that the folder can be removed without root
}

// A file the player may not even read is no proof of damage either: it is left alone.
TEST(Store, UnreadableFileIsLeftInPlaceAndTheStoreLivesInMemory) {
  TempDir dir;
  MakePlayerStore(dir, false, false);
  const std::string path = dir.File("store.db");
  const uid_t player = Player();
  // The player owns the folder and could rename the file without being able to read it, so it
  // stays in place only because the store leaves it there.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  ASSERT_EQ(chown(dir.path().c_str(), player, player), 0);
  InChild([&] {
    BecomePlayer();
    LogCapture capture;
    auto store = Store::Open(path);
    EXPECT_TRUE(store->path().empty());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    // Succeeds, unlike a write to a read-only store, because this store has no file behind it.
    EXPECT_TRUE(store->SetInt("LoadLevel", 1));
  });
  EXPECT_EQ(FolderListing(dir.path()), std::vector<std::string>{"store.db"});
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(Store::Open(path)->GetInt("LastFinished"), 43);
}

// Prefs keeps one current store for the whole process, so the first checks hold only if no earlier
// test in the process has left a file store installed.
TEST(Prefs, ForwardsToTheInstalledStore) {
  // Before anything is installed the game still reads and writes, in memory.
  EXPECT_TRUE(Prefs::Current().path().empty());
  ASSERT_TRUE(Prefs::SetInt("LoadLevel", 3));
  EXPECT_EQ(Prefs::GetInt("LoadLevel"), 3);

  TempDir dir;
  const std::string path = dir.File("store.db");
  Prefs::Install(Store::Open(path));
  EXPECT_EQ(Prefs::Current().path(), path);
  // Installing a store carries nothing over from the one in memory, so the 3 set above is not
  // found.
  EXPECT_FALSE(Prefs::HasKey("LoadLevel"));
  ASSERT_TRUE(Prefs::SetInt("LoadLevel", 5));
  ASSERT_TRUE(Prefs::SetFloat("Volume", 0.25f));
  Prefs::DeleteKey("LoadLevel");
  Prefs::Checkpoint();
  EXPECT_EQ(Prefs::GetFloat("Volume"), 0.25f);

  // Passing null goes back to a store in memory, as the empty path shows. The file is then opened
  // afresh to check what the calls through Prefs left in it.
  Prefs::Install(nullptr);
  EXPECT_TRUE(Prefs::Current().path().empty());
  auto reopened = Store::Open(path);
  EXPECT_FALSE(reopened->HasKey("LoadLevel"));
  EXPECT_EQ(reopened->GetFloat("Volume"), 0.25f);
}

}  // namespace
