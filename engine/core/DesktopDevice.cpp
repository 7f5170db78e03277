/*
 * Answers the device questions from the operating system: environment variables and the user
 * database for folders and language, sysconf for memory, and a spawned xdg-open for web addresses.
 * The free functions turn raw text into a checked or normalised form and keep no state, while the
 * DesktopDevice methods fetch the input and pass it through them. Nothing is cached, so each call
 * reads the system afresh.
 */
#include "engine/core/DesktopDevice.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

// Converts ASCII only, so the result does not depend on the C locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// Sorted by code for the binary search.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"be", "Belarusian"},    {"bg", "Bulgarian"},
    {"bs", "SerboCroatian"}, {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"de", "German"},        {"el", "Greek"},         {"en", "English"},       {"es", "Spanish"},
    {"et", "Estonian"},      {"eu", "Basque"},        {"fi", "Finnish"},       {"fo", "Faroese"},
    {"fr", "French"},        {"he", "Hebrew"},        {"hi", "Hindi"},         {"hr", "SerboCroatian"},
    {"hu", "Hungarian"},     {"id", "Indonesian"},    {"in", "Indonesian"},    {"is", "Icelandic"},
    {"it", "Italian"},       {"iw", "Hebrew"},        {"ja", "Japanese"},      {"ko", "Korean"},
    {"lt", "Lithuanian"},    {"lv", "Latvian"},       {"nb", "Norwegian"},     {"nl", "Dutch"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"sr", "SerboCroatian"}, {"sv", "Swedish"},       {"th", "Thai"},
    {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};
// Stops the build if an entry is added out of order, which would make the binary search miss
// codes.
static_assert(std::is_sorted(std::begin(kLanguages), std::end(kLanguages)));

std::string HomeDirectory() {
  // A relative HOME is passed over in favour of the user database, because the data path is built
  // on this folder.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no fixed limit, so a fallback size is needed.
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry;
  passwd* found = nullptr;
  // A missing user is reported as success with a null result, so both are tested. pw_dir points
  // into buffer and is copied into the returned string before buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::string LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "zh-Hant" shows up too.
  const size_t languageEnd = std::min(locale.find_first_of("_-.@"), locale.size());
  // "pt_BR.UTF-8" is cut at index 2 to "pt" and gives Portuguese; "C" becomes "c", matches no
  // entry and ends as Unknown.
  const std::string language = Lowered(locale.substr(0, languageEnd));
  if (language == "zh") {
    std::string_view rest = locale.substr(languageEnd);
    if (rest.empty() || (rest[0] != '_' && rest[0] != '-')) return "Chinese";
    // Chinese is split by what follows the separator: for "zh_TW.UTF-8" rest is "_TW.UTF-8", the
    // dot is at 3, and two characters from index 1 give "tw". Without a dot or @ the count is huge
    // and substr clamps it to the end.
    const std::string region = Lowered(rest.substr(1, rest.find_first_of(".@") - 1));
    if (region == "cn" || region == "sg" || region == "hans") return "ChineseSimplified";
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return "ChineseTraditional";
    return "Chinese";
  }
  // lower_bound returns the first code not less than the one sought, so equality must still be
  // checked.
  auto it = std::lower_bound(std::begin(kLanguages), std::end(kLanguages), language,
                             [](const auto& entry, const std::string& code) { return entry.first < code; });
  if (it != std::end(kLanguages) && it->first == language) return std::string(it->second);
  return "Unknown";
}

std::string MessagesLocale() {
  // The order is the POSIX precedence, LC_ALL overriding the rest; a variable set to empty counts
  // as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name); value && value[0]) return value;
  }
  return {};
}

bool IsOpenableURL(std::string_view url) {
  const std::string lowered = Lowered(url.substr(0, 8));
  size_t hostStart;
  if (lowered.starts_with("https://")) {
    hostStart = 8;
  } else if (lowered.starts_with("http://")) {
    hostStart = 7;
  } else {
    return false;
  }
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
  if (hostEnd == hostStart) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // rejected as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // strchr also matches the terminating zero, but a zero byte is already caught by the first
    // test.
    const bool reserved = u < 0x20 || u == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr;
    out += reserved ? '_' : c;
  }
  // A leading dot would hide the folder; trailing dots and spaces trouble other file systems.
  const size_t first = out.find_first_not_of(". ");
  // A name made up of dots and spaces, or an empty one, would leave no folder name at all.
  if (first == std::string::npos) return "Game";
  out.erase(0, first);
  // At least one other character remains here, so the search succeeds. For example " .My: Game. "
  // ends as "My_ Game".
  out.erase(out.find_last_not_of(". ") + 1);
  return out;
}

DesktopDevice::DesktopDevice(std::string productName, int screenWidth, int screenHeight)
    : product_(std::move(productName)), width_(screenWidth), height_(screenHeight) {}

std::string DesktopDevice::PersistentDataPath() {
  std::string base;
  // Relative XDG paths are invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (std::string home = HomeDirectory(); !home.empty()) {
    base = home + "/.local/share";
  } else {
    base = std::filesystem::temp_directory_path().string();
  }
  const std::string path = base + "/" + SafeFileName(product_);
  std::error_code ec;
  // A folder that already exists is not an error. On failure the path is still returned, so
  // callers learn of it only when they use the folder.
  std::filesystem::create_directories(path, ec);
  if (ec) Log::Error("DesktopDevice: cannot create data folder '", path, "': ", ec.message());
  return path;
}

int DesktopDevice::SystemMemoryMB() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // A failed query reports 0, meaning unknown.
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying, as the byte count can exceed a 32-bit long: 2097152 pages of 4096
  // bytes give 8192 MB.
  const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
  return static_cast<int>(std::min<long long>(mb, INT_MAX));
}

int DesktopDevice::ProcessorCount() {
  // hardware_concurrency may return 0 when the count is unknown.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string DesktopDevice::SystemLanguage() { return LanguageFromLocale(MessagesLocale()); }

bool DesktopDevice::OpenURL(const std::string& url) {
  if (!IsOpenableURL(url)) {
    Log::Warning("OpenURL: refused '", url, "': only http:// and https:// addresses are opened");
    return false;
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The browser must not inherit the game's blocked or ignored signals.
  sigset_t mask;
  sigemptyset(&mask);
  posix_spawnattr_setsigmask(&attr, &mask);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, unlike handlers, so they have to be reset by name.
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // The mask and the default set take effect only with these flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Keeps the child from reading the game's standard input; output and error stay shared.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::string program = "xdg-open";
  // argv needs writable strings, hence the copies. The address travels as one argument with no
  // shell in between, so characters such as & or ; have no special meaning.
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // Searches PATH and returns the error number directly instead of setting errno.
  const int err = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    Log::Error("OpenURL: cannot start xdg-open: ", std::strerror(err));
    return false;
  }
  // Reap it in the background so the caller never waits and no zombie is left.
  std::thread([pid] {
    // Retried when a signal interrupts the wait. The pid is captured by value because the detached
    // thread outlives this call.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // Means only that the launcher started; its exit status is discarded.
  return true;
}

}  // namespace engine
