/*
 * Checks the desktop device's answers about the machine it runs on: system language, which
 * addresses may be opened, a file name made from the game's title, the data folder and basic
 * hardware figures. The text rules are tested as tables of input and expected result. Tests that
 * depend on environment variables set them through ScopedEnv, which puts the previous values back
 * when the scope ends, so that one test cannot affect the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/DesktopDevice.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not survive setenv or unsetenv.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was not set before is unset again rather than left as an empty string.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after a later scope had set it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

// Encoding and @ suffixes are ignored and letter case does not matter. Chinese alone depends on
// what follows the language: CN gives simplified, TW, HK and Hant give traditional, and a bare zh
// stays plain Chinese. The code must match whole, so "english" is not taken for "en".
TEST(DesktopDevice, LanguageFromLocale) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"tr_TR.UTF-8", "Turkish"},
      {"de", "German"},
      {"en", "English"},
      {"en_US.UTF-8", "English"},
      {"fr_CA", "French"},
      {"pt_BR.utf8", "Portuguese"},
      {"RU_ru", "Russian"},
      {"ja_JP.eucJP", "Japanese"},
      {"sr_RS@latin", "SerboCroatian"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"de_DE@euro", "German"},
      {"iw_IL", "Hebrew"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},
      {"zh-Hant", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"C", "Unknown"},
      {"POSIX", "Unknown"},
      {"C.UTF-8", "Unknown"},
      {"", "Unknown"},
      {"xx_YY", "Unknown"},
      {"english", "Unknown"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << "locale '" << c.locale << "'";
}

// An empty variable counts as unset: with "" in the first two, the French LANG decides.
TEST(DesktopDevice, SystemLanguageTakesLcAllThenLcMessagesThenLang) {
  const struct {
    std::optional<std::string> lcAll, lcMessages, lang;
    const char* language;
  } cases[] = {
      {"tr_TR.UTF-8", "de_DE", "fr_FR", "Turkish"},
      {std::nullopt, "de_DE", "fr_FR", "German"},
      {"", "", "fr_FR", "French"},
      {std::nullopt, std::nullopt, "es_ES", "Spanish"},
      {std::nullopt, std::nullopt, std::nullopt, "Unknown"},
  };
  DesktopDevice device("Offroad Truck", 1280, 720);
  for (const auto& c : cases) {
    // All three are set or unset in every round, so the locale of the machine running the test
    // cannot leak in.
    ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(device.SystemLanguage(), c.language) << "expected " << c.language;
  }
}

// The scheme may be in any case, but it needs "//" and a host after it, and a space or line break
// anywhere makes the address unusable.
TEST(DesktopDevice, OnlyHttpAndHttpsAddressesAreOpenable) {
  const struct {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://example.com", true},
      {"http://example.com/path?q=1#top", true},
      {"HTTPS://Example.com/", true},
      {"https://example.com:8443/a%20b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://", false},
      {"http:///path", false},
      {"https:example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--new", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableURL(c.url), c.openable) << "'" << c.url << "'";
}

TEST(DesktopDevice, OpenURLRefusesOtherSchemesWithALogLine) {
  DesktopDevice device("Offroad Truck", 1280, 720);
  LogCapture capture;
  EXPECT_FALSE(device.OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(capture.Contains("file:///etc/passwd"));
}

// Separators, punctuation such as ':' and '?', and control characters each become one underscore,
// while inner spaces and non-ASCII bytes stay. Leading dots and trailing spaces are dropped; if
// nothing is left, as with "..", the name is "Game".
TEST(DesktopDevice, SafeFileName) {
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"Offroad Truck", "Offroad Truck"},
      {"Truck: Mud/Snow?", "Truck_ Mud_Snow_"},
      {"..", "Game"},
      {"", "Game"},
      {".hidden ", "hidden"},
      {"a\\b\tc", "a_b_c"},
      {"Kamyon S\xc3\xbcr\xc3\xbc\xc5\x9f\xc3\xbc", "Kamyon S\xc3\xbcr\xc3\xbc\xc5\x9f\xc3\xbc"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << "'" << c.name << "'";
}

TEST(DesktopDevice, PersistentDataPathFollowsXdgThenHomeAndIsCreated) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/device_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  // The slash must become an underscore, or the title would make two nested folders.
  DesktopDevice device("Offroad/Truck", 1280, 720);
  {
    ScopedEnv xdg("XDG_DATA_HOME", root + "/xdg");
    EXPECT_EQ(device.PersistentDataPath(), root + "/xdg/Offroad_Truck");
    // Not even the xdg folder existed before the call, so missing parents must be created as well.
    EXPECT_TRUE(fs::is_directory(root + "/xdg/Offroad_Truck"));
  }
  {
    // A relative XDG_DATA_HOME is invalid and ignored.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/dir"), home("HOME", root + "/home");
    EXPECT_EQ(device.PersistentDataPath(), root + "/home/.local/share/Offroad_Truck");
    EXPECT_TRUE(fs::is_directory(root + "/home/.local/share/Offroad_Truck"));
  }
  // The checks above are EXPECTs, which do not end the test on failure, so this clean-up is still
  // reached.
  fs::remove_all(root);
}

TEST(DesktopDevice, ReportsPlausibleHardware) {
  DesktopDevice device("Offroad Truck", 1280, 720);
  // The real figures differ between machines, so only lower bounds are checked.
  EXPECT_GE(device.ProcessorCount(), 1);
  EXPECT_GT(device.SystemMemoryMB(), 64);
}

}  // namespace
