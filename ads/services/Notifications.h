#pragma once
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace ads {

// The reminder texts (content of the application).
class AppNotifications : public engine::Component {
 public:
  std::vector<std::string> Notifications;
  static void Describe(engine::TypeBuilder<AppNotifications>& t) { ENGINE_FIELDS(t, Notifications); }
};

// Leaving the app schedules one reminder three hours ahead with a random text; coming back cancels
// what is pending, so a player who returns in time never gets one.
class DOAppNotifications : public engine::Component {
 public:
  static constexpr double kDelayMinutes = 180;
  engine::Ref<AppNotifications> messeges;
  std::string messege;
  int index = 0;

  void OnApplicationFocus(bool focused) override;
  static void Describe(engine::TypeBuilder<DOAppNotifications>& t) {
    ENGINE_FIELDS(t, messeges, messege, index);
  }

 private:
  // A generator of its own: picking a text never moves the game's.
  std::mt19937 random_{0x6e07u};
};

// Creates the notification package's manager object at start and initialises the package with its
// pending notifications cancelled.
class NotificationController : public engine::Component {
 public:
  engine::TemplateRef NotificationsTemplate;

  // How a template is built under a parent: the scene layer's Instantiate, handed in by the game's type
  // registration (the ad layer does not link the scene loader). Unset: the copy is skipped with a line.
  static inline engine::GameObject* (*Instantiate)(const engine::TemplateRef&, engine::Vector3,
                                                   engine::Quaternion, engine::Transform*) = nullptr;

  void Start() override;
  static void Describe(engine::TypeBuilder<NotificationController>& t) {
    ENGINE_FIELDS(t, NotificationsTemplate);
  }
};

// The rating dialog of a native plugin, reached through the Android bridge. Nothing in the game calls it.
class RatePlugin {
 public:
  static constexpr const char* kClass = "com.Velloran.ratedlg.MainActivity";
  struct JavaObject {
    std::string className;
    std::vector<std::string> calls;  // "show(<package>)"
  };
  static inline std::unique_ptr<JavaObject> jo;

  // Without a bridge (a desktop) nothing is created and a line is logged.
  static void show(const std::string& package_name);
};

}  // namespace ads
