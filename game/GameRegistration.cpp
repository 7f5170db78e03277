#include "game/GameRegistration.h"

#include "ads/AdsRegistration.h"
#include "ads/services/Notifications.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderRegistration.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiRegistration.h"
#include "game/camera/ActionCamChanger.h"
#include "game/camera/CamButton.h"
#include "game/camera/CamObject.h"
#include "game/camera/CamUnderWater.h"
#include "game/camera/FogCamChanger.h"
#include "game/camera/InnerCamP.h"
#include "game/camera/Kamera.h"
#include "game/camera/MatChanger.h"
#include "game/camera/MouseOrbit.h"
#include "game/camera/SmoothFollow.h"
#include "game/flow/Achivementer.h"
#include "game/flow/CanvasBoyut.h"
#include "game/flow/CanvasScale.h"
#include "game/flow/CityActivator.h"
#include "game/flow/FpsShow.h"
#include "game/flow/LangReader.h"
#include "game/flow/Loading.h"
#include "game/flow/MainMenuEngine.h"
#include "game/flow/OptionsMenu.h"
#include "game/flow/PauseResumeMenu.h"
#include "game/flow/Quality.h"
#include "game/flow/ReklamInterstitial.h"
#include "game/flow/SelectStateAndCar.h"
#include "game/flow/ShowcaseCamera.h"
#include "game/flow/Splash.h"
#include "game/flow/TerrainQuality.h"
#include "game/flow/TextTrigger.h"
#include "game/flow/WaterQuality.h"
#include "game/flow/typeWriter.h"
#include "game/level/DriveModeKeys.h"
#include "game/vehicle/ATVDireksiyon.h"
#include "game/vehicle/GearShifter.h"
#include "game/vehicle/Huds.h"
#include "game/vehicle/Kutu.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "game/vehicle/TolvaDashboardInputs.h"
#include "game/vehicle/TolvaPressLook.h"
#include "game/vehicle/TolvaUIController.h"
#include "game/vehicle/TolvaWidgetController.h"

using engine::RegisterComponent;

void RegisterGameTypes() {
  RegisterComponent<FpsShow>();
  RegisterComponent<LangReader>();
  RegisterComponent<TextTrigger>();
  RegisterComponent<MainMenuEngine>();
  RegisterComponent<ShowcaseCamera>();
  RegisterComponent<PauseResumeMenu>();
  RegisterComponent<typeWriter>();
  RegisterComponent<typeText>();
  RegisterComponent<CanvasBoyut>();
  engine::CanvasScaler::screenRule = FittedCanvasScaleFactor;  // what a scaler with followScreen applies
  RegisterComponent<ReklamInterstitial>();
  RegisterComponent<Achivementer>();
  RegisterComponent<SelectStateAndCar>();
  RegisterComponent<CityActivator>();
  RegisterComponent<Splash>();
  RegisterComponent<OptionsMenu>();
  RegisterComponent<OptionsToggle>();
  RegisterComponent<Quality>();
  RegisterComponent<Loading>();
  RegisterComponent<TerrainQuality>();
  RegisterComponent<WaterQuality>();
  RegisterComponent<DriveModeKeys>();
  RegisterComponent<Kutu>();
  RegisterComponent<ATVDireksiyon>();
  RegisterComponent<TolvaDashboardInputs>();
  RegisterComponent<TolvaCarControllerV2>();
  RegisterComponent<Huds>();
  RegisterComponent<Ibreler>();
  RegisterComponent<GearShifter>();
  RegisterComponent<StartWH>();
  RegisterComponent<TolvaUIController>();
  RegisterComponent<TolvaWidgetController>();
  RegisterComponent<TolvaPressLook>();
  RegisterComponent<InnerCamP>();
  RegisterComponent<MatChanger>();
  RegisterComponent<CamUnderWater>();
  RegisterComponent<CamButton>();
  RegisterComponent<ActionCamChanger>();
  RegisterComponent<Kamera>();
  RegisterComponent<CamObject>();
  RegisterComponent<FogCamChanger>();
  RegisterComponent<SmoothFollow>();
  RegisterComponent<MouseOrbit>();
}

void RegisterEveryType() {
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  ads::RegisterAdsTypes();
  ads::NotificationController::Instantiate = &engine::Instantiate;
  RegisterGameTypes();
}
