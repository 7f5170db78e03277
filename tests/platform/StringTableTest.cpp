#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/StringTable.h"

using namespace engine;

namespace {

class Strings : public ::testing::Test {
 protected:
  void Use(const std::string& xml) {
    std::ofstream(path) << xml;
    StringTable::SetResourcePath(path.string());
  }
  void TearDown() override {
    std::filesystem::remove(path);
    StringTable::SetResourcePath("content/lang.xml");
  }
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("lang" + std::to_string(getpid()) + ".xml");
};

TEST_F(Strings, LanguageFallbackAndMissingKeys) {
  Use(R"(<lang><English><s name="Hi">Hello</s><s name="OnlyEn">x</s></English>
         <Turkish><s name="Hi">Merhaba</s></Turkish></lang>)");
  LogCapture log;
  EXPECT_EQ(StringTable("Turkish").GetString("Hi"), "Merhaba");
  // A key the language lacks is empty even when English has it.
  EXPECT_EQ(StringTable("Turkish").GetString("OnlyEn"), "");
  EXPECT_TRUE(log.Contains("The specified string does not exist: OnlyEn"));
  EXPECT_EQ(StringTable("Klingon").GetString("Hi"), "Hello");
  EXPECT_TRUE(log.Contains("The specified language does not exist: Klingon"));
  EXPECT_TRUE(log.Contains("Fallback to English"));
}

TEST_F(Strings, BadOrMissingTablesGiveEmptyTexts) {
  const char* bad[] = {"", "<lang><English><s name=\"a\">x</English></lang>", "<lang><German/></lang>"};
  for (const char* xml : bad) {
    Use(xml);
    LogCapture log;
    EXPECT_EQ(StringTable("English").GetString("a"), "") << xml;
    EXPECT_GT(log.Count(LogLevel::Error), 0) << xml;
  }
  // An external entity is never fetched: the reference stays as written.
  Use("<!DOCTYPE lang [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><lang><English><s name=\"a\">&x;</s>"
      "</English></lang>");
  EXPECT_EQ(StringTable("English").GetString("a"), "&x;");
  StringTable::SetResourcePath("/nonexistent/lang.xml");
  LogCapture log;
  EXPECT_TRUE(StringTable("English").empty());
  EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST(ShippedStrings, EveryLanguageHasTheGameKeys) {
  const char* source = std::getenv("GAME_SOURCE_DIR");
  StringTable::SetResourcePath((std::filesystem::path(source ? source : ".") / "content/lang.xml").string());
  LogCapture log;
  for (const char* language : {"English", "Turkish", "German"}) {
    StringTable t(language);
    for (const char* key :
         {"CamLocked", "CamUnlocked", "HeatHigh", "AgacYok", "tutoFinal", "ShakeT", "FelltCargo"})
      EXPECT_NE(t.GetString(key), "") << language << " " << key;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  StringTable::SetResourcePath("content/lang.xml");
}

}  // namespace
