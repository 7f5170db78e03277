#pragma once
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

// Makes a held on-screen control look pushed in: it shrinks a little and darkens with the control's
// value, so the finger (or a held key) gets an answer before the vehicle moves.
class TolvaPressLook : public engine::Component {
 public:
  float pressedScale = 0.9f;
  float pressedShade = 0.7f;

  void Start() override;
  void LateUpdate() override;

  static void Describe(engine::TypeBuilder<TolvaPressLook>& t) {
    ENGINE_FIELDS(t, pressedScale, pressedShade);
  }

 private:
  engine::Vector3 scale_ = engine::Vector3::one();
  engine::Color color_;
  engine::Ref<engine::Image> image_;
};
