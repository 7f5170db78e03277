#pragma once
#include <string>

namespace ads {

// The process-wide table of ad-unit identifiers, application constants and ad switches. Members are
// static; the remote configuration and the test panel overwrite some of them at run time.
//
// The publisher's identifiers, the AppLovin SDK key, the configuration address and the store host are
// deployment settings: they are read from content/settings/ads.json (LoadDeployment), never compiled in,
// so a key is changed without a build and never sits in the source.
struct AddIds {
  static inline std::string PrefKey = "Max";
  static inline std::string AdmobAOId;
  static inline std::string AdmobAOIdStatic;
  static inline std::string AdmobBannerId;
  static inline std::string AdmobInterstitialId;
  static inline std::string AdmobInterstitialIdStatic;
  static inline std::string AdmobNativeBannerId;
  static inline std::string AdmobRVInt;
  static inline std::string AdmobRVId;
  static inline std::string AdmobAppId;              // "ca-app-pub-" 16 digits "~" 10 digits
  static inline std::string AppLovinInterstitialId;  // 16 lower-case hex digits
  static inline std::string AppLovinRVId;            // 16 lower-case hex digits
  static inline std::string ApplovinSdkKey;          // 86 of letters, digits, '-' and '_'
  static inline std::string AppName = "Tarvoss 2";
  static inline std::string Package = "com.Quorvel.Tarvoss2";
  static inline std::string Version = "1.1.7";
  static inline int Bundle = 25;
  static inline std::string AppleAppID;
  static inline std::string JsonLink;  // empty: no remote configuration, the values here stay
  // Region detection: the IP-echo service, and the geolocation base address (ending in "/"); empty: none.
  static inline std::string IpEchoLink;
  static inline std::string GeoLink;
  static inline int AdsMissCount = 1;  // 1 skips one interstitial after a fresh install, 0 skips two
  // Host of the store's web pages (rating, more games, promoted games): only https pages on it are opened.
  static inline std::string StoreHost = "play.google.com";

  // The release keystore, a build setting: its password comes from the build environment and is not
  // kept by the application.
  static std::string KeyPath();

  // Reads the deployment settings file: an object of string members named as the fields above
  // (AdmobAppId, AppLovinInterstitialId, AppLovinRVId, ApplovinSdkKey, JsonLink, IpEchoLink,
  // GeoLink, StoreHost), each
  // checked against its form. A bad file changes nothing and `error` names the file, the member and the
  // fault; a missing file is an error too (the game then runs with empty identifiers).
  static bool LoadDeployment(const std::string& path, std::string* error);
  // content/settings/ads.json, read once per process; later calls do nothing. Errors are logged.
  static void LoadDeploymentOnce();
  // The compiled-in values again, for tests.
  static void ResetToDefaults();

  // The forms of the identifiers.
  static bool IsAdmobAppId(const std::string& s);
  static bool IsAppLovinUnit(const std::string& s);
  static bool IsAppLovinSdkKey(const std::string& s);
  static bool IsHostName(const std::string& s);
};

}  // namespace ads
