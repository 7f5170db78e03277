#pragma once
#include "engine/core/CachedFind.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

// The main camera's view switch. Outside, the follow behaviour chases the pivot and whatever blocks the
// view of the vehicle fades out; inside, the camera rides the inner pivot at the cabin mount and the
// cabin interior (first child of "OutCamKills") shows.
class Kamera : public engine::Component {
 public:
  engine::RaycastHit hit;
  engine::Ref<engine::Transform> Car;
  bool Inside = false;
  engine::Ref<engine::Transform> CamInnerPos;
  float yrot = 0, xrot = 0;

  void Start() override;
  void Update() override;
  void InOut() { Inside = !Inside; }

  static void Describe(engine::TypeBuilder<Kamera>& t) {
    ENGINE_FIELDS(t, Inside, CamInnerPos, yrot, xrot);
    t.Message("InOut", &Kamera::InOut);
    t.LooksUpTag("Player").LooksUpTag("CamObject").LooksUpTag("CamInObject").LooksUpObject("OutCamKills");
  }

 private:
  // Levels swap the vehicle at start-up and the rig rides inside each vehicle, so what the scene cannot
  // name is taken from the active vehicle, again whenever it goes away.
  void FindRig();
  void InsideView();
  void OutsideView();
  void FadeBlocker(engine::GameObject* hitObject);
  void FitViewToScreen();

  engine::CachedFind outCamKills_{"OutCamKills"};  // looked up every frame
  bool innerPosFromRig_ = false;
  bool reportedMissing_ = false;
  float sceneFov_ = -1;  // the camera's view as the scene sets it, before the fit to the screen
};
