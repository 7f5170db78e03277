#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ads {

// One structured line per ad opportunity (interstitial, rewarded, banner, native, app-open, in-app):
// what was decided and why. It has its own sink, so the start-up routine switching the engine's log off
// does not hide it; `--ads-trace` sends it to the console or a file, tests read it through TraceCapture.
//
//   ads-trace frame=540 time=9.000 ad=app-open decision=skipped reason=not-armed Show_Ads=0
struct TraceLine {
  std::string ad;        // which opportunity: "interstitial", "rewarded", "banner", ...
  std::string decision;  // "shown", "skipped", "in-house", "requested", "nothing", ...
  std::string reason;    // why: one of trace::reason below, or a candidate's name
  std::vector<std::pair<std::string, std::string>> facts;  // what the decision read: "region", "0"
  int64_t frame = 0;
  double time = 0;  // real time since start-up

  std::string Fact(std::string_view key) const;  // empty when absent
  // The line as written: key=value pairs, values quoted when they hold spaces, '=', quotes or control bytes.
  std::string Text() const;
};

class DecisionTrace {
 public:
  // Stamps the frame and time and hands the line to every sink.
  static void Record(TraceLine line);
  static void Record(std::string ad, std::string decision, std::string reason,
                     std::initializer_list<std::pair<std::string, std::string>> facts = {});
  // Whether any sink takes lines; callers may skip building facts when none does.
  static bool Listening();
  // Lines to standard output.
  static void SetConsole(bool on);
  // Lines also appended to this file; empty closes it. False when it cannot be opened.
  static bool SetFile(const std::string& path);
};

// Collects every trace line recorded while it lives.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<TraceLine>& Lines() const { return lines_; }
  // Lines about one opportunity, in order.
  std::vector<TraceLine> For(std::string_view ad) const;
  void Clear() { lines_.clear(); }

 private:
  friend class DecisionTrace;
  std::vector<TraceLine> lines_;
};

// The words the ad layer's lines use, so writers and readers agree.
namespace trace {
namespace ad {
inline constexpr const char* Interstitial = "interstitial";
inline constexpr const char* Rewarded = "rewarded";
inline constexpr const char* InApp = "in-app";
inline constexpr const char* Banner = "banner";
inline constexpr const char* Native = "native";
inline constexpr const char* AppOpen = "app-open";
inline constexpr const char* InHouse = "in-house";
}  // namespace ad
namespace decision {
inline constexpr const char* Shown = "shown";
inline constexpr const char* Skipped = "skipped";
inline constexpr const char* Requested = "requested";
inline constexpr const char* InHouse = "in-house";
inline constexpr const char* Nothing = "nothing";
}  // namespace decision
namespace reason {
inline constexpr const char* NoAds = "no-ads";                  // "adspur" set
inline constexpr const char* NotArmed = "not-armed";            // first opportunity after install arms
inline constexpr const char* SecondArming = "second-arming";    // AdsMissCount 0: second one arms
inline constexpr const char* P50Skip = "p50-skip";              // every other opportunity at P50
inline constexpr const char* RegionUnknown = "region-unknown";  // "IsRussia" neither 0 nor 1
inline constexpr const char* MemoryGate = "memory-gate";        // low-memory device: AdMob alone
inline constexpr const char* Ready = "ready";                   // a candidate was ready (fact "candidate")
inline constexpr const char* Fallback = "fallback";             // none ready: in-house ad, loads asked
inline constexpr const char* BannerOff = "banner-off";          // Adds.Banner None or CanShowBanner false
inline constexpr const char* InhouseOff = "inhouse-off";        // in-house ads switched off
inline constexpr const char* Empty = "empty";                   // no promoted game to show
}  // namespace reason
}  // namespace trace

}  // namespace ads
