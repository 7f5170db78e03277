#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"

// The start-up scene: fixes the frame rate, keeps the screen awake, waits and loads the main menu.
class Splash : public engine::Component {
 public:
  std::shared_ptr<engine::SceneLoad> operation;

  void Start() override;
  // Bound to the splash screen's volume control.
  void Sound(float value);
  static void Describe(engine::TypeBuilder<Splash>& t) { t.Message("Sound", &Splash::Sound); }

 private:
  engine::Routine LoadingScene(std::string sceneName);
};
