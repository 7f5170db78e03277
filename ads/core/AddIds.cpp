/*
 * Holds the checks and the loading for the static table of ad identifiers and addresses.
 * LoadDeploymentOnce guards a single read of the settings file per process and logs a failure.
 * LoadDeployment parses the file, checks each member with the validator paired to its field, and
 * copies the values over once the whole file has passed. ResetToDefaults undoes both the values
 * and the guard.
 */
#include "ads/core/AddIds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/DesktopDevice.h"
#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/render/MeshRenderer.h"

namespace ads {

namespace {

// Set by LoadDeploymentOnce before it reads, cleared by ResetToDefaults.
bool loaded = false;

// The range [from, to) must lie inside the string, so callers test the size first. The cast to
// unsigned char matters because the ctype functions are undefined for negative values other than
// EOF.
bool AllOf(const std::string& s, size_t from, size_t to, int (*test)(int)) {
  return std::all_of(s.begin() + from, s.begin() + to,
                     [test](char c) { return test(static_cast<unsigned char>(c)); });
}

int IsLowerHex(int c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }
int IsKeyChar(int c) { return std::isalnum(c) || c == '-' || c == '_'; }
int IsHostChar(int c) { return std::isalnum(c) || c == '-' || c == '.'; }

// Ties a setting's name in the file to the string it fills, the test it must pass and the wording
// used when it does not.
struct Member {
  std::string* field;
  bool (*valid)(const std::string&);
  const char* form;
};

// https, or plain http to this machine only (a local test server), as the HTTP client allows.
bool IsConfigAddress(const std::string& s) {
  if (s.empty()) return true;
  // rfind with position 0 looks at the start of the string alone, which makes it a prefix test.
  if (s.rfind("https://", 0) == 0) return engine::IsOpenableURL(s);
  return s.rfind("http://", 0) == 0 && engine::HttpUrlRefusal(s).empty();
}

// The empty case is settled first, since back() on an empty string is undefined.
bool IsGeoBase(const std::string& s) { return s.empty() || (IsConfigAddress(s) && s.back() == '/'); }

}  // namespace

std::string AddIds::KeyPath() {
  return engine::Application::persistentDataPath() + "/1Keystore/user.keystore";
}

// The offsets follow from the lengths: 11 prefix characters, digits at 11 to 26, "~" at 27, digits
// at 28 to 37, which makes 38. The size test comes first and keeps the later indexes in range.
bool AddIds::IsAdmobAppId(const std::string& s) {
  static const std::string prefix = "ca-app-pub-";
  return s.size() == 38 && s.rfind(prefix, 0) == 0 &&
         AllOf(s, 11, 27, [](int c) { return std::isdigit(c); }) && s[27] == '~' &&
         AllOf(s, 28, 38, [](int c) { return std::isdigit(c); });
}

bool AddIds::IsAppLovinUnit(const std::string& s) { return s.size() == 16 && AllOf(s, 0, 16, IsLowerHex); }

bool AddIds::IsAppLovinSdkKey(const std::string& s) { return s.size() == 86 && AllOf(s, 0, 86, IsKeyChar); }

// Unlike the address settings, an empty text is refused, so the file cannot blank StoreHost.
bool AddIds::IsHostName(const std::string& s) {
  return !s.empty() && s.size() <= 253 && AllOf(s, 0, s.size(), IsHostChar) && s.front() != '.' &&
         s.front() != '-' && s.find("..") == std::string::npos;
}

bool AddIds::LoadDeployment(const std::string& path, std::string* error) {
  std::string text, reason;
  if (!engine::ReadFileBytes(path, &text, &reason)) {
    *error = path + ": cannot be read (" + reason + ")";
    return false;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next line tests
  // together with the top-level type.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    *error = path + ": not a JSON object";
    return false;
  }
  // Checked whole before anything is applied, so a bad file leaves every value as it was.
  std::map<std::string, std::string> values;
  const std::map<std::string, Member> members = {
      {"AdmobAppId", {&AdmobAppId, IsAdmobAppId, "\"ca-app-pub-\", 16 digits, \"~\", 10 digits"}},
      {"AppLovinInterstitialId",
       {&AppLovinInterstitialId, IsAppLovinUnit, "16 lower-case hexadecimal digits"}},
      {"AppLovinRVId", {&AppLovinRVId, IsAppLovinUnit, "16 lower-case hexadecimal digits"}},
      {"ApplovinSdkKey", {&ApplovinSdkKey, IsAppLovinSdkKey, "86 letters, digits, '-' or '_'"}},
      {"JsonLink", {&JsonLink, IsConfigAddress, "empty, an https:// or a loopback http:// address"}},
      {"IpEchoLink", {&IpEchoLink, IsConfigAddress, "empty, an https:// or a loopback http:// address"}},
      {"GeoLink", {&GeoLink, IsGeoBase, "empty, an https:// or a loopback http:// address ending in \"/\""}},
      {"StoreHost", {&StoreHost, IsHostName, "a host name"}},
  };
  // Members absent from the file are not visited, so their fields keep their current values. The
  // first bad member ends the load.
  for (auto& [name, value] : j.items()) {
    auto it = members.find(name);
    if (it == members.end()) {
      *error = path + ": /" + name + ": unknown setting";
      return false;
    }
    if (!value.is_string()) {
      *error = path + ": /" + name + ": not a text";
      return false;
    }
    const std::string s = value.get<std::string>();
    if (!it->second.valid(s)) {
      *error = path + ": /" + name + ": not of the form " + it->second.form;
      return false;
    }
    values[name] = s;
  }
  // Each name was found in members during the check, so at() cannot throw here.
  for (auto& [name, value] : values) *members.at(name).field = value;
  return true;
}

void AddIds::LoadDeploymentOnce() {
  if (loaded) return;
  // Set before the read, so a missing or bad file is reported once and not tried again.
  loaded = true;
  std::string error;
  if (!LoadDeployment(engine::ContentRootPath() + "/settings/ads.json", &error)) engine::Log::Error(error);
}

void AddIds::ResetToDefaults() {
  PrefKey = "Max";
  for (std::string* s :
       {&AdmobAOId, &AdmobAOIdStatic, &AdmobBannerId, &AdmobInterstitialId, &AdmobInterstitialIdStatic,
        &AdmobNativeBannerId, &AdmobRVInt, &AdmobRVId, &AdmobAppId, &AppLovinInterstitialId, &AppLovinRVId,
        &ApplovinSdkKey, &AppleAppID, &JsonLink, &IpEchoLink, &GeoLink})
    s->clear();
  AppName = "Tarvoss 2";
  Package = "com.Quorvel.Tarvoss2";
  Version = "1.1.7";
  Bundle = 25;
  AdsMissCount = 1;
  StoreHost = "play.google.com";
  // Lets the next LoadDeploymentOnce read the file again.
  loaded = false;
}

}  // namespace ads
