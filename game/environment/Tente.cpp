#include "game/environment/Tente.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "game/environment/WaterTrigger.h"

using namespace engine;

void Tente::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->CompareTag("Water")) Islak = true, ++touching_;
}

void Tente::OnTriggerExit(Collider* other) {
  if (other->gameObject()->CompareTag("Water") && touching_ > 0) Islak = --touching_ > 0;
}

void Tente::Update() {
  // Only where the volumes know it: a canopy set wet by hand stays so.
  if (touching_ == 0 && WaterTrigger::Contains(transform()->position())) {
    Islak = true;
    inVolume_ = true;
  } else if (inVolume_ && !WaterTrigger::Contains(transform()->position())) {
    Islak = touching_ > 0;
    inVolume_ = false;
  }
  if (settled_ == static_cast<int>(Islak)) return;
  settled_ = -1;  // on the way: turning back before the tint is reached must move it back again
  float dt = Time::deltaTime();
  float t = Mathf::Clamp01(Islak ? dt : dt / 30.0f);
  Color target = Islak ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1);
  MyColor = {Mathf::Lerp(MyColor.r, target.r, t), Mathf::Lerp(MyColor.g, target.g, t),
             Mathf::Lerp(MyColor.b, target.b, t), Mathf::Lerp(MyColor.a, target.a, t)};
  if (MeshRenderer* r = MyMat.get()) r->material()->color = MyColor;
  // Within a thousandth the tint is done: stop recolouring every frame.
  auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  if (near(MyColor.r, target.r) && near(MyColor.g, target.g) && near(MyColor.b, target.b) &&
      near(MyColor.a, target.a)) {
    MyColor = target;
    if (MeshRenderer* r = MyMat.get()) r->material()->color = MyColor;
    settled_ = Islak;
  }
}
