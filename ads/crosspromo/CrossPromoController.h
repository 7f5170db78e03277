#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/crosspromo/CrossPromoDescriptor.h"
#include "ads/crosspromo/PromoUtils.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ads {

// One in-house placement: a promotion window showing one of the maker's other games at a time. At
// start it fetches its descriptor (or reads the cached copy), downloads each game's picture into the
// persistent data folder, drops the installed games, and then, when asked, shows a random one and
// rotates every RefreshTime seconds of real time. Its buttons open the promoted game's store page.
//
// Nothing here blocks a frame: downloads go through the engine's HTTP client, and parsing, file
// writes and picture decoding run on background jobs the routines wait for.
class CrossPromoController : public engine::Component {
 public:
  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_IOS = "-iOS";
  static constexpr const char* KEY_ANDROID = "-Android";

  bool ShowAdOnStart = false;
  float RefreshTime = 5.0f;  // seconds of real time between rotations
  std::string DescriptorUrl;
  bool LogOn = false;
  engine::Ref<engine::GameObject> PromoWindow;
  engine::Ref<engine::Button> PlayBtn;
  engine::Ref<engine::Button> OkBtn;
  engine::Ref<engine::Image> PromoImage;
  engine::Ref<engine::Text> AppName;
  std::vector<AppItem> Apps;  // may be shown: picture stored, not installed
  InHouse inHouse = InHouse::Icon;
  bool UseOldFile = false;
  std::string GAString;  // "Scroll": destroyed rather than deactivated when in-house ads are off
  std::string parsedjson;
  engine::RoutineHandle rotationRoutine;
  CrossPromoDescriptor descriptor;

  // Shows a random available game now and restarts the rotation; nothing while ads are removed, in-house
  // ads are off, or the list is empty.
  void ShowAd();
  // Stops the rotation and hides the window; safe when nothing is shown.
  void HideInhouseAd();
  // For the window's controls: asks the façade for its banner.
  void ShowBanner();
  // The façade's in-house switch; false when there is no façade to ask.
  bool Inhouse_Diabled() const;
  // The buttons' press: opens the game's store page (https, on the configured store host), then moves on.
  void OpenPromo(std::string id);

  // The list is built (download or cached start finished, successfully or not).
  bool listReady() const { return listReady_; }
  // The game shown last; empty before the first.
  const std::string& shownId() const { return shownId_; }

  // Bounds of the downloads: a descriptor is a few kilobytes, a picture at most a few megabytes.
  static constexpr int64_t kMaxDescriptorBytes = 256 * 1024;
  static constexpr int64_t kMaxPictureBytes = 8 * 1024 * 1024;

  void Start() override;

  static void Describe(engine::TypeBuilder<CrossPromoController>& t) {
    ENGINE_FIELDS(t, ShowAdOnStart, RefreshTime, DescriptorUrl, LogOn, PromoWindow, PlayBtn, OkBtn,
                  PromoImage, AppName);
    ENGINE_ENUM(t, inHouse,
                {{"TopBanner", InHouse::TopBanner},
                 {"SmartBanner", InHouse::SmartBanner},
                 {"Icon", InHouse::Icon},
                 {"Big", InHouse::Big},
                 {"Native", InHouse::Native},
                 {"InhouseAd", InHouse::InhouseAd},
                 {"AppOpen", InHouse::AppOpen}});
    ENGINE_FIELDS(t, UseOldFile, GAString)
        .Message("ShowAd", &CrossPromoController::ShowAd)
        .Message("HideInhouseAd", &CrossPromoController::HideInhouseAd)
        .Message("ShowBanner", &CrossPromoController::ShowBanner)
        .Message("OpenPromo", &CrossPromoController::OpenPromo);
  }

 private:
  engine::Routine Download();
  engine::Routine HandleResponse();
  engine::Routine DownloadPicture(AppItem item);
  engine::Routine CachedStart();
  engine::Routine Rotate();
  void Show(bool rotation);
  bool IsInstalled(const std::string& id) const;
  void Say(const std::string& line) const;
  void Complain(const std::string& line) const;

  std::map<std::string, std::shared_ptr<engine::Texture2D>> pictures_;  // decoded, by Id
  bool listReady_ = false;
  std::string shownId_;
};

}  // namespace ads
