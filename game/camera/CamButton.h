#pragma once
#include "engine/core/Engine.h"
#include "game/camera/Kamera.h"

// The in-level camera and lock buttons.
class CamButton : public engine::Component {
 public:
  engine::Ref<Kamera> myCam;

  void Start() override;
  void Press();    // inside or outside view
  void LockCam();  // chase pivot above the vehicle or free, with a line on the information panel

  static void Describe(engine::TypeBuilder<CamButton>& t) {
    t.Field("myCam", &CamButton::myCam);
    t.Message("Press", &CamButton::Press).Message("LockCam", &CamButton::LockCam);
    t.LooksUpTag("MainCamera").LooksUpTag("CamObject").LooksUpObject("InfoText");
  }
};
