/*
 * Gathers the component types that scene and template files may name and hands them to the
 * engine's registry. One function covers the game's own classes; the other first calls the audio,
 * physics, render, UI and ads registrations, then the game's, and is what the scene and template
 * fuzzers run before their first parse. Besides registering types, the two functions also fill two
 * static hooks, through which engine and ads code reach functions defined elsewhere. A program
 * therefore has to call them before it loads content that relies on either.
 */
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
#include "game/combat/Explosions.h"
#include "game/combat/Turret.h"
#include "game/combat/Weapons.h"
#include "game/environment/AgacKiran.h"
#include "game/environment/Agaclar.h"
#include "game/environment/AreaColor.h"
#include "game/environment/CrashSound.h"
#include "game/environment/DragChanger.h"
#include "game/environment/ExplodableRocks.h"
#include "game/environment/KucukTaslar.h"
#include "game/environment/RiverScript.h"
#include "game/environment/ScrollUVofWater.h"
#include "game/environment/SwimmableObjects.h"
#include "game/environment/TekerFosu.h"
#include "game/environment/TekerScripti.h"
#include "game/environment/Tente.h"
#include "game/environment/WaterInParticle.h"
#include "game/environment/WaterTrigger.h"
#include "game/environment/destroyAfter.h"
#include "game/flow/Achivementer.h"
#include "game/flow/BelowTopBanner.h"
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
#include "game/missions/ChallangeFinisher.h"
#include "game/missions/ChallengeGhost.h"
#include "game/missions/Director.h"
#include "game/missions/Finalizer.h"
#include "game/missions/FinishTriggers.h"
#include "game/missions/KillJoint.h"
#include "game/missions/Makara.h"
#include "game/missions/Military.h"
#include "game/missions/Science.h"
#include "game/missions/Story.h"
#include "game/missions/TrailerWheel.h"
#include "game/missions/TutoTextScaler.h"
#include "game/missions/Yukler.h"
#include "game/vehicle/ATVDireksiyon.h"
#include "game/vehicle/ArrowScript.h"
#include "game/vehicle/CarDamage.h"
#include "game/vehicle/EngineHeat.h"
#include "game/vehicle/GearShifter.h"
#include "game/vehicle/GuideArrows.h"
#include "game/vehicle/Huds.h"
#include "game/vehicle/Kutu.h"
#include "game/vehicle/TolvaCarControllerV2.h"
#include "game/vehicle/TolvaDashboardInputs.h"
#include "game/vehicle/TolvaPressLook.h"
#include "game/vehicle/TolvaUIController.h"
#include "game/vehicle/TolvaWidgetController.h"

using engine::RegisterComponent;

// Each line makes one class known, and including its header is not enough: a component added to
// the game needs its own line here before a scene can name it. The call passes the type alone,
// with no name string beside it, so check the scene and template files before renaming a class.
// The lines follow the folders of the headers loosely: flow, vehicle, camera, missions, combat,
// environment.
void RegisterGameTypes() {
  RegisterComponent<FpsShow>();
  RegisterComponent<LangReader>();
  RegisterComponent<TextTrigger>();
  RegisterComponent<MainMenuEngine>();
  RegisterComponent<ShowcaseCamera>();
  RegisterComponent<PauseResumeMenu>();
  RegisterComponent<typeWriter>();
  // No include above is named after this type; it comes in with another class's header. The same
  // holds for OptionsToggle, Ibreler and ArrowChild, so count classes, not headers, when checking
  // that the list is complete.
  RegisterComponent<typeText>();
  RegisterComponent<CanvasBoyut>();
  RegisterComponent<BelowTopBanner>();
  // An assignment to a static member, not a registration: it replaces the rule for the whole
  // process, not for one canvas. Calling only the engine's registrations does not run this line,
  // so the game's rule is in force only after RegisterGameTypes.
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
  RegisterComponent<EngineHeat>();
  RegisterComponent<CarDamage>();
  RegisterComponent<ArrowScript>();
  RegisterComponent<ArrowChild>();
  RegisterComponent<CheckVisible>();
  RegisterComponent<GuideArrows>();
  RegisterComponent<StartWH>();
  RegisterComponent<TolvaUIController>();
  RegisterComponent<TolvaWidgetController>();
  RegisterComponent<TolvaPressLook>();
  // The camera classes run from here to MouseOrbit. They find each other through tags and
  // GetComponent at run time, so the order of these lines does not decide which one finds which.
  RegisterComponent<InnerCamP>();
  RegisterComponent<MatChanger>();
  RegisterComponent<CamUnderWater>();
  RegisterComponent<CamButton>();
  RegisterComponent<ActionCamChanger>();
  RegisterComponent<Kamera>();
  // ActionCamChanger and CamButton both look for this component on the object tagged "CamObject";
  // without it the zone does nothing and the lock button only logs an error.
  RegisterComponent<CamObject>();
  RegisterComponent<FogCamChanger>();
  RegisterComponent<SmoothFollow>();
  RegisterComponent<MouseOrbit>();
  // Missions.
  RegisterComponent<LevelFailer>();
  RegisterComponent<Level1LakeGame>();
  RegisterComponent<Level1_2Fin>();
  RegisterComponent<ElectirctyDisas>();
  RegisterComponent<ChallangeFinisher>();
  // Registers just the component. The ghost:: load, save and replay functions from the same header
  // are plain functions, which the ghost fuzzer calls without registering anything itself.
  RegisterComponent<ChallengeGhost>();
  RegisterComponent<TutoTextScaler>();
  RegisterComponent<Makara>();
  RegisterComponent<GancaDummesi>();
  RegisterComponent<Finalizer>();
  RegisterComponent<KillJoint>();
  RegisterComponent<Yukler>();
  RegisterComponent<TarikBleeds>();
  RegisterComponent<LevelTarikSave>();
  RegisterComponent<FellRockTarik>();
  RegisterComponent<TarikJipCekici>();
  RegisterComponent<TarikHemmt>();
  RegisterComponent<TrunkDestroyer>();
  RegisterComponent<MilitaryATVtoSUV>();
  RegisterComponent<AntonScript>();
  RegisterComponent<DirectorScript>();
  RegisterComponent<LevelScienceEarthQuake>();
  RegisterComponent<LevelScienceTrailerDrop>();
  RegisterComponent<TrailerWheel>();
  // Combat.
  RegisterComponent<Turret>();
  RegisterComponent<TurretArea>();
  RegisterComponent<Bullet>();
  RegisterComponent<JointCleaner>();
  RegisterComponent<DriverBody>();
  RegisterComponent<FireWeapon>();
  RegisterComponent<BigCannon>();
  RegisterComponent<MissileLauncher>();
  RegisterComponent<Missile>();
  RegisterComponent<MissileTrigger>();
  RegisterComponent<ExplosionBig>();
  RegisterComponent<Destroyer>();
  // The combat group ends above; from here on the types come from the environment headers.
  RegisterComponent<WaterTrigger>();
  RegisterComponent<WaterInParticle>();
  RegisterComponent<SwimmableObjects>();
  RegisterComponent<RiverScript>();
  RegisterComponent<DragChanger>();
  RegisterComponent<TekerFosu>();
  RegisterComponent<TekerFosurdat>();
  RegisterComponent<TekerScripti>();
  RegisterComponent<Tente>();
  RegisterComponent<AgacKiran>();
  RegisterComponent<Agaclar>();
  RegisterComponent<Yapraklar>();
  RegisterComponent<KucukTaslar>();
  RegisterComponent<ExplodableRocks>();
  RegisterComponent<OnthrRock>();
  RegisterComponent<CrashSound>();
  RegisterComponent<RandomSounder>();
  RegisterComponent<destroyAfter>();
  RegisterComponent<ScrollUVofWater>();
  RegisterComponent<AreaColor>();
}

// Callers run this once, ahead of parsing: the scene and template fuzzers do so in the constructor
// of a static Setup, so later inputs reuse the same registrations.
void RegisterEveryType() {
  engine::RegisterAudioTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  ads::RegisterAdsTypes();
  // Gives the ads code the engine's scene-building function as a pointer. RegisterGameTypes does
  // not set it, so a program calling that function alone leaves this hook as it was.
  ads::NotificationController::Instantiate = &engine::Instantiate;
  RegisterGameTypes();
}
