#pragma once
#include <string>
#include <string_view>

#include "engine/core/Application.h"

// Pieces of DesktopDevice that depend only on their input, kept apart so tests can reach them.
namespace engine {

// English name of the language of a POSIX locale name: "tr_TR.UTF-8" -> "Turkish", "de" -> "German".
// Chinese is told apart by region or script ("ChineseSimplified", "ChineseTraditional"). "C", "POSIX" and
// anything not in the table give "Unknown".
std::string LanguageFromLocale(std::string_view locale);

// The locale that picks the message language: the first set and non-empty of LC_ALL, LC_MESSAGES, LANG.
std::string MessagesLocale();

// Only http:// and https:// addresses with a host and no whitespace or control characters are opened.
bool IsOpenableURL(std::string_view url);

// One path component made from a display name: no separators, control or reserved characters, no leading
// dot. Never empty.
std::string SafeFileName(std::string_view name);

}  // namespace engine
