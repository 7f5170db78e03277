// The string table (content/lang.xml): any bytes as the resource, read for a present language, a
// missing one (the English fallback) and a few keys, present or not.
#include <cstddef>
#include <cstdint>

#include "engine/platform/StringTable.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::fs::path file = [] {
    fuzz::Quiet();
    fuzz::fs::path f = fuzz::WorkFolder() / "lang.xml";
    engine::StringTable::SetResourcePath(f.string());
    return f;
  }();
  fuzz::WriteFile(file, data, size);
  engine::StringTable::ForgetResource();
  for (const char* language : {"Turkish", "Klingon"}) {
    engine::StringTable table(language);
    for (const char* key : {"CamLocked", "", "s"}) (void)table.GetString(key);
  }
  return 0;
}
