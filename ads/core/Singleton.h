#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ads {

// A find-or-create instance per component class T (class T : public Singleton<T>): the first active T
// in the loaded scenes, or a new object "~<name>" that survives scene loads. Once any T has been
// destroyed no instance is handed out again for the rest of the run. `name` is T's name in the logs.
template <typename T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (applicationIsQuitting) {
      engine::Log::Warning("[Singleton] Instance '", T::kTypeName,
                           "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard lock(_lock);
    if (!_instance) {
      std::vector<T*> found;
      for (engine::GameObject* root : engine::Engine::current().roots())
        for (T* t : root->GetComponentsInChildren<T>()) found.push_back(t);
      _instance = found.empty() ? nullptr : found.front();
      if (found.size() > 1) {
        engine::Log::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
            "Reopenning "
            "the scene might fix it.");
      } else if (found.empty()) {
        engine::GameObject* singleton = engine::GameObject::Create(std::string("~") + T::kTypeName);
        _instance = singleton->AddComponent<T>();
        engine::DontDestroyOnLoad(singleton);
        engine::Log::Info("[Singleton] An instance of ", T::kTypeName, " is needed in the scene, so '",
                          singleton->name, "' was created with DontDestroyOnLoad.");
      } else {
        engine::Log::Info("[Singleton] Using instance already created: ", _instance->gameObject()->name);
      }
    }
    return _instance.get();
  }

  void OnDestroy() override { applicationIsQuitting = true; }

  // A fresh run's state, for tests.
  static void ResetForTests() {
    _instance = nullptr;
    applicationIsQuitting = false;
  }

 private:
  static inline engine::Ref<T> _instance;
  static inline std::mutex _lock;
  static inline bool applicationIsQuitting = false;
};

// The store-page handler the test panel's rating button calls. The store view exists only on iOS; in
// this (Android) build opening it does nothing.
class AppstoreHandler : public Singleton<AppstoreHandler> {
 public:
  static constexpr const char* kTypeName = "AppstoreHandler";
  std::vector<std::string> splitarray;
  std::string version;

  void openAppInStore(const std::string& /*appID*/) {}
  void appstoreClosed() { engine::Log::Info("AppstoreHandler:: Appstore closed."); }

  static void Describe(engine::TypeBuilder<AppstoreHandler>& t) {
    ENGINE_FIELDS(t, splitarray, version).Message("appstoreClosed", &AppstoreHandler::appstoreClosed);
  }
};

}  // namespace ads
