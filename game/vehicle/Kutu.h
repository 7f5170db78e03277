#pragma once
#include "engine/core/Engine.h"

// A desktop test body pushed about by the axes; "x" lifts it.
class Kutu : public engine::Component {
 public:
  float Kuvvet = 0;

  void Update() override;
  static void Describe(engine::TypeBuilder<Kutu>& t) { ENGINE_FIELDS(t, Kuvvet); }
};
