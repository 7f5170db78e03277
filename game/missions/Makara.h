#pragma once
#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"

class TolvaCarControllerV2;

// The vehicle's winch, on "TruckHookMsg": "StartSearch" (the hook button, X, the controller's Y)
// hooks the nearest tree in front or lets go. While hooked the cable runs to the tree, and the
// accelerator pulls the tree's loose form toward the vehicle, and the vehicle toward the tree while a
// drag zone holds it. Child 0 is the vehicle-side hook, child 1 the tree-side hook.
class Makara : public engine::Component {
 public:
  bool baglan = false;  // attached to a target
  engine::Ref<TolvaCarControllerV2> myCar;

  void Awake() override;
  void Update() override;
  void StartSearch();
  // The chosen tree, or null. Every tree accepted on the way keeps its loose form.
  engine::GameObject* FindClosestEnemy();
  engine::Transform* target() const { return myTarget.get(); }
  // The winch's local yaw (0..360) lies strictly within 50 degrees of the vehicle's heading.
  static bool WithinHeading(float yaw);

  static void Describe(engine::TypeBuilder<Makara>& t) {
    ENGINE_FIELDS(t, baglan, myCar);
    t.Message("StartSearch", &Makara::StartSearch);
    t.LooksUpTag("Player").LooksUpObject("InfoText").LooksUpChild(0).LooksUpChild(1);
  }

 private:
  void DrawCable(engine::Vector3 from, engine::Vector3 to, float dt);
  engine::Ref<engine::LineRenderer> myLine;
  engine::Ref<engine::Transform> myTarget;
  engine::Vector3 heading;
  float dot = 0;
  float tension_ = 0;  // 0 slack (the cable sags) .. 1 pulling (straight)
};

// True in the frame the keyboard's X or the controller's Y button goes down.
bool HookPressed();

// The on-screen hook button: gone in a level without a winch; a press toggles the winch. It looks at
// its start, once the level set-up has switched the chosen vehicle (and its winch) on.
class GancaDummesi : public engine::Component {
 public:
  void Start() override;
  void Basildi();
  static void Describe(engine::TypeBuilder<GancaDummesi>& t) { t.Message("Basildi", &GancaDummesi::Basildi); }
};
