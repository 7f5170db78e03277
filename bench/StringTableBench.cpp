#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/StringTable.h"

using namespace engine;

namespace {

// A 10 MB table: three languages of entries with 100-byte texts, in a file under /tmp removed afterwards.
class BigTable {
 public:
  BigTable() {
    path_ = std::filesystem::temp_directory_path() / ("lang_bench_" + std::to_string(getpid()) + ".xml");
    std::ofstream out(path_);
    out << "<lang>";
    for (const char* language : {"English", "Turkish", "German"}) {
      out << '<' << language << '>';
      for (int i = 0; i < 28000; ++i)
        out << "<s name=\"key" << i << "\">" << std::string(100, 'a' + i % 26) << "</s>";
      out << "</" << language << '>';
    }
    out << "</lang>";
  }
  ~BigTable() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    StringTable::SetResourcePath("content/lang.xml");
  }
  std::string path() const { return path_.string(); }
  static BigTable& Once() {
    static BigTable table;
    return table;
  }

 private:
  std::filesystem::path path_;
};

// One in-level message as LangReader shows it: a table for the language, one lookup.
void BM_StringTableMessage(benchmark::State& state) {
  StringTable::SetResourcePath(BigTable::Once().path());
  StringTable("German").GetString("key0");  // the first message parses the file
  int i = 0;
  for (auto _ : state) {
    std::string text = StringTable("German").GetString("key" + std::to_string(i++ % 28000));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_StringTableMessage);

// The first message after the path is set: reading and parsing the whole table.
void BM_StringTableFirstParse(benchmark::State& state) {
  const std::string path = BigTable::Once().path();
  for (auto _ : state) {
    StringTable::SetResourcePath(path);
    std::string text = StringTable("German").GetString("key1");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_StringTableFirstParse)->Unit(benchmark::kMillisecond);

}  // namespace
