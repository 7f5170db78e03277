#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The options panel: sound, vibration, tilt sensitivity, graphics quality and steering method, all kept
// in the store; the vehicle, the camera, the terrain and the water hear of changes by message.
class OptionsMenu : public engine::Component {
 public:
  engine::Ref<engine::Image> AudioI;
  engine::Ref<engine::Image> VibraI;
  engine::Ref<engine::Slider> mySlider;
  engine::Ref<engine::Text> SliderText;
  std::vector<engine::Ref<engine::Image>> Qualities;
  std::vector<engine::Ref<engine::Image>> QuaButtons;
  std::vector<engine::Ref<engine::GameObject>> WaterQualities;  // the "Water" objects of the last change
  std::vector<engine::Ref<engine::Transform>> Steerings;
  engine::Ref<engine::Transform> SteerSelector;

  void Start() override;
  void Update() override;

  void Audio();
  void Vibration();
  void Sensitivity(float x);
  void QualityChange(int x);
  void SteeringMethod(int x);

  static void Describe(engine::TypeBuilder<OptionsMenu>& t) {
    ENGINE_FIELDS(t, AudioI, VibraI, mySlider, SliderText, Qualities, QuaButtons, Steerings, SteerSelector);
    t.Message("Audio", &OptionsMenu::Audio)
        .Message("Vibration", &OptionsMenu::Vibration)
        .Message("Sensitivity", &OptionsMenu::Sensitivity)
        .Message("QualityChange", &OptionsMenu::QualityChange)
        .Message("SteeringMethod", &OptionsMenu::SteeringMethod);
  }
};

// Opens or closes the options panel (child 0 of the object "OptionsMenu"), bringing it just below the
// canvas's last child when it opens. False when the scene has no "OptionsMenu".
bool ToggleOptionsPanel();

// The main menu's way to the options panel: answers "OptionsOnOff" as the in-level menu does.
class OptionsToggle : public engine::Component {
 public:
  void OptionsOnOff() { ToggleOptionsPanel(); }
  static void Describe(engine::TypeBuilder<OptionsToggle>& t) {
    t.Message("OptionsOnOff", &OptionsToggle::OptionsOnOff);
    t.LooksUpObject("OptionsMenu");
  }
};
