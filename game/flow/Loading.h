#pragma once
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/CanvasScaler.h"

// The loading scene: loads the scene named by "LoadLevel" in the background behind a progress bar.
class Loading : public engine::Component {
 public:
  std::shared_ptr<engine::SceneLoad> async;
  engine::Ref<engine::Transform> myBar;
  engine::Ref<engine::CanvasScaler> myScale;

  void Start() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<Loading>& t) { ENGINE_FIELDS(t, myBar, myScale); }

 private:
  engine::Routine loadNow();
};
