#include "ads/crosspromo/CrossPromoController.h"

#include <filesystem>
#include <optional>

#include "ads/core/AdRules.h"
#include "ads/core/AddIds.h"
#include "ads/core/AdsFacade.h"
#include "ads/core/DecisionTrace.h"
#include "ads/crosspromo/PromoJob.h"
#include "engine/core/Application.h"
#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AndroidBridge.h"

using namespace engine;

namespace ads {

namespace {

// What a background parse of a descriptor gives back to the main thread.
struct ParsedDescriptor {
  bool ok = false;
  CrossPromoDescriptor descriptor;
  std::vector<std::string> skipped;
  std::string error;
  std::string writeError;  // the copy could not be written (the list still holds)
};

ParsedDescriptor ParseAndKeep(const std::string& text, const std::string& source,
                              const std::string& copyPath) {
  ParsedDescriptor p;
  p.ok = CrossPromoDescriptor::Parse(text, source, &p.descriptor, &p.skipped, &p.error);
  // Only a descriptor that parsed replaces the copy: a broken download must not cost the offline list.
  if (p.ok && !copyPath.empty()) Utils::WriteWhole(copyPath, text, &p.writeError);
  return p;
}

struct StoredPicture {
  bool stored = false;
  PromoPicture picture;
  std::string error;
};

// Checks, decodes and keeps a downloaded picture. Bytes that are no readable image of an allowed size
// are not stored, so the cache never holds what could not be shown.
StoredPicture KeepPicture(const std::string& bytes, const std::string& path) {
  StoredPicture s;
  s.picture = Utils::DecodePicture(bytes);
  if (!s.picture.texture) {
    s.error = s.picture.error;
    return s;
  }
  s.stored = Utils::WriteWhole(path, bytes, &s.error);
  return s;
}

struct CachedList {
  bool found = false;
  ParsedDescriptor parsed;
  std::map<std::string, std::shared_ptr<Texture2D>> pictures;
};

}  // namespace

void CrossPromoController::Say(const std::string& line) const {
  if (LogOn) Log::Info(line);
}

void CrossPromoController::Complain(const std::string& line) const {
  if (LogOn) Log::Error(line);
}

bool CrossPromoController::Inhouse_Diabled() const { return AdsFacade::Live() && InhouseDisabled(); }

void CrossPromoController::Start() {
  // The window is hidden and shown; on the controller's own object or above it, hiding it would stop
  // the controller with it. A content fault, said once with the object's name.
  for (Transform* t = transform(); t && PromoWindow; t = t->parent())
    if (t->gameObject() == PromoWindow.get()) {
      Log::Error("CrossPromo: ", gameObject()->name,
                 ": PromoWindow is this object or one above it; hiding it stops the placement");
      break;
    }
  if (PromoWindow) PromoWindow->SetActive(false);
  if (ShowAdOnStart && Inhouse_Diabled()) {
    if (GAString == "Scroll") {
      Destroy(gameObject());
    } else {
      gameObject()->SetActive(false);
    }
    return;
  }
  StartCoroutine(UseOldFile ? CachedStart() : Download());
}

Routine CrossPromoController::Download() {
  HttpLimits limits;
  limits.maxBytes = kMaxDescriptorBytes;
  std::shared_ptr<HttpRequest> answer = HttpClient::Get(DescriptorUrl, limits);
  auto answered = WaitUntil([answer] { return answer->isDone(); });
  co_await answered;
  if (!answer->ok()) {
    Complain("CrossPromo: WWW error: " + answer->error());
    listReady_ = true;
    co_return;
  }
  Say("CrossPromo: Descriptor downloaded");
  parsedjson = answer->body();
  co_await HandleResponse();
}

Routine CrossPromoController::HandleResponse() {
  const std::string copy = inHouse == InHouse::Icon ? Utils::GetSettingsFilePath(inHouse) : std::string();
  auto job = PromoJob<ParsedDescriptor>::Start(
      [text = parsedjson, source = DescriptorUrl, copy] { return ParseAndKeep(text, source, copy); });
  auto parsed = WaitUntil([job] { return job->isDone(); });
  co_await parsed;
  ParsedDescriptor p = std::move(job->result());
  for (auto& s : p.skipped) Log::Warning("CrossPromo: ", s);
  if (!p.ok) {
    Log::Error("CrossPromo: ", p.error);
    listReady_ = true;
    co_return;
  }
  if (!p.writeError.empty()) Log::Error("CrossPromo: ", p.writeError);
  descriptor = std::move(p.descriptor);
  if (descriptor.AppsCount == 0) {
    listReady_ = true;
    co_await NextFrame();
    co_return;
  }
  // One after another, as the list is built in order.
  for (const AppItem& item : std::vector<AppItem>(descriptor.Items)) co_await DownloadPicture(item);
  listReady_ = true;
  if (ShowAdOnStart) ShowAd();
  co_await NextFrame();
}

Routine CrossPromoController::DownloadPicture(AppItem item) {
  HttpLimits limits;
  limits.maxBytes = kMaxPictureBytes;
  std::shared_ptr<HttpRequest> answer = HttpClient::Get(item.IconUrl, limits);
  auto answered = WaitUntil([answer] { return answer->isDone(); });
  co_await answered;
  if (!answer->ok()) {
    Complain("CrossPromo: WWW error: " + answer->error());
    Complain("CrossPromo: Failded to load image");
    co_return;
  }
  // The finished request is no longer touched by the client, so the job reads its body in place: a copy
  // of megabytes would cost the frame much of what the job saves it.
  auto job = PromoJob<StoredPicture>::Start(
      [answer, path = Utils::GetImagePath(inHouse, item.Id)] { return KeepPicture(answer->body(), path); });
  auto kept = WaitUntil([job] { return job->isDone(); });
  co_await kept;
  StoredPicture s = std::move(job->result());
  if (!s.stored) {
    Log::Error("CrossPromo: picture of ", item.Id, " from ", item.IconUrl, " refused: ", s.error);
    Complain("CrossPromo: Failded to load image");
    co_return;
  }
  if (IsInstalled(item.Id)) co_return;
  pictures_[item.Id] = s.picture.texture;
  Apps.push_back(item);
}

Routine CrossPromoController::CachedStart() {
  const std::string path = Utils::GetSettingsFilePath(inHouse);
  auto job = PromoJob<CachedList>::Start([path, folder = Application::persistentDataPath(), kind = inHouse] {
    CachedList c;
    std::string text, reason;
    if (!std::filesystem::exists(path) || !ReadFileBytes(path, &text, &reason)) return c;
    c.found = true;
    c.parsed = ParseAndKeep(text, path, std::string());
    if (c.parsed.ok)
      for (auto& item : c.parsed.descriptor.Items) c.pictures[item.Id] = Utils::GetPromoSprite(kind, item.Id);
    return c;
  });
  auto read = WaitUntil([job] { return job->isDone(); });
  co_await read;
  CachedList c = std::move(job->result());
  for (auto& s : c.parsed.skipped) Log::Warning("CrossPromo: ", s);
  if (c.found && !c.parsed.ok) Log::Error("CrossPromo: ", c.parsed.error, "; downloading instead");
  if (!c.found || !c.parsed.ok) {
    co_await Download();
    co_return;
  }
  descriptor = std::move(c.parsed.descriptor);
  for (const AppItem& item : descriptor.Items) {
    if (IsInstalled(item.Id)) continue;
    // A game whose picture is gone may still be picked; showing it then leaves the window as it was.
    if (auto& t = c.pictures[item.Id]) pictures_[item.Id] = t;
    Apps.push_back(item);
  }
  listReady_ = true;
  if (descriptor.AppsCount > 0 && ShowAdOnStart) ShowAd();
}

bool CrossPromoController::IsInstalled(const std::string& id) const {
  Say(" ********LaunchOtherApp " + id);
  AndroidBridge* bridge = AndroidBridge::current();
  std::string failure = "no Android platform bridge";
  std::optional<bool> installed;
  if (bridge) installed = bridge->HasLaunchIntent(id, &failure);
  if (!installed) {
    if (LogOn) Log::Warning("exception", failure);
    return false;
  }
  return *installed;
}

void CrossPromoController::ShowAd() { Show(false); }

void CrossPromoController::Show(bool rotation) {
  const char* kind = InHouseName(inHouse);
  // Rotations are not opportunities: only the first show of a request is traced.
  auto trace = [&](const char* decision, const char* reason, std::string id = {}) {
    if (!rotation) DecisionTrace::Record(trace::ad::InHouse, decision, reason, {{"kind", kind}, {"id", id}});
  };
  if (NoAdsPurchased()) return trace(trace::decision::Skipped, trace::reason::NoAds);
  if (Inhouse_Diabled()) return trace(trace::decision::Skipped, trace::reason::InhouseOff);
  if (Apps.empty()) return trace(trace::decision::Nothing, trace::reason::Empty);
  const AppItem& pick = Apps[Random::Range(0, static_cast<int>(Apps.size()))];
  for (Button* b : {PlayBtn.get(), OkBtn.get()}) {
    if (!b) continue;
    b->onClickTargets = {gameObject()};
    b->onClickMessages = {"OpenPromo"};
    b->onClickArguments = {pick.Id};
  }
  if (inHouse == InHouse::AppOpen && AppName) AppName->text = Application::productName;
  auto picture = pictures_.find(pick.Id);
  if (picture == pictures_.end() || !picture->second)
    return trace(trace::decision::Nothing, "no-picture", pick.Id);
  if (PromoImage) PromoImage->texture = picture->second;
  if (PromoWindow) PromoWindow->SetActive(true);
  shownId_ = pick.Id;
  if (rotationRoutine) StopCoroutine(rotationRoutine);
  rotationRoutine = StartCoroutine(Rotate());
  trace(trace::decision::Shown, trace::reason::Ready, pick.Id);
}

Routine CrossPromoController::Rotate() {
  co_await WaitForSecondsRealtime(RefreshTime);
  rotationRoutine = {};  // this one ends here; the next show starts a fresh one
  Show(true);
}

void CrossPromoController::HideInhouseAd() {
  if (rotationRoutine) StopCoroutine(rotationRoutine);
  rotationRoutine = {};
  if (PromoWindow) PromoWindow->SetActive(false);
}

void CrossPromoController::ShowBanner() {
  if (AdsFacade* f = AdsFacade::Live()) f->ShowBanner();
}

void CrossPromoController::OpenPromo(std::string id) {
  // The id came from outside: it must still be a package identifier, and the page is an https page on
  // the configured store host, opened directly (never through a shell).
  if (IsPackageId(id) && AddIds::IsHostName(AddIds::StoreHost)) {
    Application::OpenURL("https://" + AddIds::StoreHost + "/store/apps/details?id=" + id);
  } else {
    Log::Error("CrossPromo: store page of \"", id.substr(0, 160), "\" refused");
  }
  ShowAd();
}

}  // namespace ads
