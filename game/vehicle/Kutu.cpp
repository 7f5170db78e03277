/*
 * Pushes its rigid body along the world axes, not its own, with forces scaled by frame time;
 * without a body it does nothing.
 */
#include "game/vehicle/Kutu.h"

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

void Kutu::Update() {
  auto* body = GetComponent<Rigidbody>();
  if (!body) return;
  float dt = Time::deltaTime();
  body->AddForce(Vector3::forward() * Input::GetAxis("Vertical") * Kuvvet * dt);
  body->AddForce(Vector3::right() * Input::GetAxis("Horizontal") * Kuvvet * dt);
  if (Input::GetKeyDown(KeyCode::X)) body->AddForce(Vector3::up() * Kuvvet * 10 * dt);
}
