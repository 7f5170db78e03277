/*
 * Schedules or cancels the reminder as application focus changes, and records rating-dialog calls
 * for the Android bridge. Without a notification service or a usable bridge, the calls that depend
 * on it are skipped.
 */
#include "ads/services/Notifications.h"

#include "ads/core/AddIds.h"
#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/NotificationService.h"

using namespace engine;

namespace ads {

void DOAppNotifications::OnApplicationFocus(bool focused) {
  NotificationService* service = NotificationService::current();
  if (!service) return;
  if (focused) {
    service->Initialize(/*cancelPending=*/true);
    return;
  }
  AppNotifications* list = messeges.get();
  if (!list || list->Notifications.empty()) return;
  // Both bounds are inclusive, so three texts give 0 to 2; the empty check above keeps the upper
  // bound from becoming -1.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(list->Notifications.size()) - 1);
  index = pick(random_);
  messege = list->Notifications[static_cast<size_t>(index)];
  // The delay is passed in seconds: 180 minutes * 60 = 10800.
  service->Schedule(AddIds::AppName, messege, kDelayMinutes * 60);
}

void NotificationController::Start() {
  if (NotificationsTemplate)
    Instantiate(NotificationsTemplate, Vector3::zero(), Quaternion::identity(), transform());
  if (NotificationService* service = NotificationService::current())
    service->Initialize(/*cancelPending=*/true);
}

void RatePlugin::show(const std::string& package_name) {
  AndroidBridge* bridge = AndroidBridge::current();
  if (!bridge || !bridge->available()) {
    Log::Warning("RatePlugin: no Android bridge for ", kClass);
    return;
  }
  // Each call replaces the previous object, so jo holds just the latest show.
  jo = std::make_unique<JavaObject>(JavaObject{kClass, {}});
  jo->calls.push_back("show(" + package_name + ")");
}

}  // namespace ads
