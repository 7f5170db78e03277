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
    ENGINE_FIELDS(t, myCam);
    t.Message("Press", &CamButton::Press).Message("LockCam", &CamButton::LockCam);
    // The main camera and the chase pivot come with the level's camera rig, which declares what it
    // needs; the canvas carrying these buttons also serves levels that have no rig yet.
    t.LooksUpObject("InfoText");
  }
};
