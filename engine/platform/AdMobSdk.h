#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SdkEvent.h"

namespace engine {

class SimulatedPlatform;
class AdMobSdk;

// The AdMob SDK as the game uses it, simulated (see SimulatedPlatform). Main thread only, except the
// events, which an off-thread script raises on the SDK thread.
namespace admob {

struct AdError {
  int code = 0;
  std::string message;
  const std::string& GetMessage() const { return message; }
};
using LoadAdError = AdError;

struct AdValue {
  std::string currencyCode;
  int64_t value = 0;  // micros
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdRequest {};  // always empty: the game sends no keywords or extras

enum class TagForChildDirectedTreatment { Unspecified, True, False };
struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
};

struct InitializationStatus {};

// In density-independent pixels; an adaptive size takes the screen's width at the given orientation.
struct AdSize {
  int width = 320, height = 50;
  bool adaptive = false;
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize Custom(int w, int h) { return {w, h, false}; }
  // Anchored adaptive, full width: the height follows the width (at most 90, at least 50).
  static AdSize AnchoredAdaptiveFullWidth();
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class ScreenOrientation { Portrait, Landscape };
enum class AppState { Foreground, Background };
const char* AppStateName(AppState state);  // "Foreground", "Background"

// A banner view (the top banner and the medium-rectangle "native" banner alike). Shows itself once
// it has loaded; Destroy() takes it off the screen and stops its events.
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  SdkEvent<> OnBannerAdLoaded;
  SdkEvent<LoadAdError> OnBannerAdLoadFailed;
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<> OnAdClicked;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<AdValue> OnAdPaid;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  bool loaded() const { return loaded_; }
  bool visible() const { return screenId_ != 0; }
  bool destroyed() const { return destroyed_; }
  const std::string& unit() const { return unit_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  friend class engine::AdMobSdk;
  AdMobSdk* sdk_ = nullptr;
  std::string unit_;
  AdSize size_;
  AdPosition position_ = AdPosition::Top;
  uint64_t generation_ = 0;  // a reload or destroy drops answers still on their way
  uint64_t screenId_ = 0;
  bool loaded_ = false, hidden_ = false, destroyed_ = false;
};

enum class FullScreenFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen };

// A loaded interstitial, rewarded, rewarded interstitial or app-open ad. It can be shown once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  SdkEvent<> OnAdFullScreenContentOpened;
  SdkEvent<> OnAdFullScreenContentClosed;
  SdkEvent<> OnAdImpressionRecorded;
  SdkEvent<> OnAdClicked;
  SdkEvent<AdError> OnAdFullScreenContentFailed;
  SdkEvent<AdValue> OnAdPaid;

  // Loaded, not yet shown, not destroyed, not expired.
  bool CanShowAd() const;
  void Show();
  // Rewarded formats: `onReward` runs when the player has earned the reward, before the close.
  void Show(std::function<void(Reward)> onReward);
  void Destroy();

  FullScreenFormat format() const { return format_; }
  const std::string& unit() const { return unit_; }
  bool shown() const { return shown_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class engine::AdMobSdk;
  AdMobSdk* sdk_ = nullptr;
  FullScreenFormat format_ = FullScreenFormat::Interstitial;
  std::string unit_;
  double loadedAt_ = 0;
  uint64_t screenId_ = 0;
  bool shown_ = false, destroyed_ = false, closed_ = false;
};

using InterstitialAd = FullScreenAd;
using RewardedAd = FullScreenAd;
using RewardedInterstitialAd = FullScreenAd;
using AppOpenAd = FullScreenAd;
// The load answer: an ad, or an error, or (as the SDK may) neither.
using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)>;

}  // namespace admob

class AdMobSdk {
 public:
  explicit AdMobSdk(SimulatedPlatform& platform);
  ~AdMobSdk();

  // The current platform's SDK; null when no platform runs.
  static AdMobSdk* current();

  void SetiOSAppPauseOnBackground(bool pause) { iosPauseOnBackground_ = pause; }
  void SetRequestConfiguration(const admob::RequestConfiguration& configuration) {
    configuration_ = configuration;
  }
  const admob::RequestConfiguration& requestConfiguration() const { return configuration_; }
  void Initialize(std::function<void(admob::InitializationStatus)> onComplete);
  bool initialized() const { return initialized_; }

  std::shared_ptr<admob::BannerView> CreateBannerView(const std::string& unit, admob::AdSize size,
                                                      admob::AdPosition position);
  void LoadInterstitialAd(const std::string& unit, const admob::AdRequest& request,
                          admob::LoadCallback callback);
  void LoadRewardedAd(const std::string& unit, const admob::AdRequest& request, admob::LoadCallback callback);
  void LoadRewardedInterstitialAd(const std::string& unit, const admob::AdRequest& request,
                                  admob::LoadCallback callback);
  void LoadAppOpenAd(const std::string& unit, admob::ScreenOrientation orientation,
                     const admob::AdRequest& request, admob::LoadCallback callback);

  // The application-state notifications (foreground, background).
  SdkEvent<admob::AppState> AppStateChanged;
  // The SDK's main-thread queue: runs `action` on the main thread at the next frame (any thread).
  static void ExecuteInUpdate(std::function<void()> action);

  // What was asked of the SDK, in order, for tests and the trace ("load interstitial <unit>", ...).
  const std::vector<std::string>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  friend class admob::BannerView;
  friend class admob::FullScreenAd;
  friend class SimulatedPlatform;
  void LoadFullScreen(admob::FullScreenFormat format, const std::string& unit, admob::LoadCallback callback);
  void LoadBanner(const std::shared_ptr<admob::BannerView>& view);
  void UpdateBanner(admob::BannerView& view);
  void ShowFullScreen(const std::shared_ptr<admob::FullScreenAd>& ad,
                      std::function<void(admob::Reward)> onReward);
  void CloseFullScreen(const std::shared_ptr<admob::FullScreenAd>& ad,
                       std::function<void(admob::Reward)> onReward);
  void NotifyAppState(admob::AppState state);
  bool offThread() const;

  SimulatedPlatform& platform_;
  admob::RequestConfiguration configuration_;
  // What it made, so that ads and views outliving the SDK turn inert instead of reaching a dead one.
  std::vector<std::weak_ptr<admob::FullScreenAd>> ads_;
  std::vector<std::weak_ptr<admob::BannerView>> views_;
  std::vector<std::string> calls_;
  bool iosPauseOnBackground_ = false;
  bool initialized_ = false;
  bool initializing_ = false;
};

}  // namespace engine
