/*
 * Checks that texts are looked up by language and exact key in an XML table, and how a missing or
 * broken table is reported. The path and the parsed table are static: the file is parsed at first
 * need, later lookups reuse the result, and SetResourcePath makes the next one read again. The
 * fixture therefore writes a file, sets the path and only then asks, and puts the default path
 * back afterwards.
 */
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
  // The file must be complete before the path is set. Setting it again, even to the same path,
  // drops the table parsed from the earlier text.
  void Use(const std::string& xml) {
    std::ofstream(path) << xml;
    StringTable::SetResourcePath(path.string());
  }
  void TearDown() override {
    std::filesystem::remove(path);
    StringTable::SetResourcePath("content/lang.xml");
  }
  // The process id keeps test processes running side by side from writing to each other's file.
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
  // Only an unknown language falls back to English; the missing key above did not.
  EXPECT_EQ(StringTable("Klingon").GetString("Hi"), "Hello");
  EXPECT_TRUE(log.Contains("The specified language does not exist: Klingon"));
  EXPECT_TRUE(log.Contains("Fallback to English"));
}

TEST_F(Strings, BadOrMissingTablesGiveEmptyTexts) {
  const char* bad[] = {"", "<lang><English><s name=\"a\">x</English></lang>", "<lang><German/></lang>"};
  for (const char* xml : bad) {
    Use(xml);
    // A new capture for each table, so that an error logged for one cannot satisfy the check of
    // the next.
    LogCapture log;
    EXPECT_EQ(StringTable("English").GetString("a"), "") << xml;
    EXPECT_GT(log.Count(LogLevel::Error), 0) << xml;
  }
  // An external entity is never fetched: the reference stays as written.
  Use("<!DOCTYPE lang [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><lang><English><s name=\"a\">&x;</s>"
      "</English></lang>");
  EXPECT_EQ(StringTable("English").GetString("a"), "&x;");
  StringTable::SetResourcePath("/nonexistent/lang.xml");
  // The capture starts after the path is set and still sees the message, so the file is read when
  // the table is made.
  LogCapture log;
  EXPECT_TRUE(StringTable("English").empty());
  EXPECT_TRUE(log.Contains("cannot be read"));
}

// The runner loads the table at start and stops with this message rather than blank every text.
TEST_F(Strings, LoadNamesTheFileAndThePlaceThatMakeTheTableUnusable) {
  const std::string p = path.string();
  const std::pair<const char*, std::string> cases[] = {
      {"<lang><English><s name=\"a\">x</s></English></lang>", ""},
      {"", p + ":1: not valid XML (No document element found)"},
      {"<lang>\n<English>\n<s name=\"a\">x</English>\n</lang>",
       p + ":3: not valid XML (Start-end tags mismatch)"},
  };
  for (auto& [xml, message] : cases) {
    Use(xml);
    std::string error;
    EXPECT_EQ(StringTable::Load(&error), message.empty()) << xml;
    EXPECT_EQ(error, message) << xml;
  }
  // On Linux a directory can be opened for reading and fails only at the read, so it needs a case
  // of its own.
  std::filesystem::path dir = path.string() + ".d";
  std::filesystem::create_directory(dir);
  StringTable::SetResourcePath(dir.string());
  std::string error;
  EXPECT_FALSE(StringTable::Load(&error));
  EXPECT_EQ(error, dir.string() + ": cannot be read (it is a directory)");
  std::filesystem::remove(dir);
  StringTable::SetResourcePath("/nonexistent/lang.xml");
  EXPECT_FALSE(StringTable::Load(&error));
  EXPECT_EQ(error, "/nonexistent/lang.xml: cannot be read (No such file or directory)");
}

// A message used to parse the whole table again; now the first table parses it for all that follow.
TEST_F(Strings, TheTableIsParsedOnceAndLookupsStayExact) {
  Use(R"(<lang><English><s name="a">first</s><s name="a">second</s><s name="a ">spaced</s></English>
         <English><s name="a">other language element</s></English></lang>)");
  // Of two entries with the same name the first wins, and a second English element does not
  // replace it; names match to the letter, including case and the trailing space.
  EXPECT_EQ(StringTable("English").GetString("a"), "first");
  EXPECT_EQ(StringTable("English").GetString("a "), "spaced");
  LogCapture log;
  EXPECT_EQ(StringTable("English").GetString("A"), "");
  EXPECT_TRUE(log.Contains("The specified string does not exist: A"));
  std::ofstream(path, std::ios::trunc) << R"(<lang><English><s name="a">rewritten</s></English></lang>)";
  EXPECT_EQ(StringTable("English").GetString("a"), "first");
  StringTable::SetResourcePath(path.string());
  EXPECT_EQ(StringTable("English").GetString("a"), "rewritten");
}

TEST(ShippedStrings, EveryLanguageHasTheGameKeys) {
  // Without the variable the table is looked for under the working directory.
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
