/*
 * Gives the physics tests their common ground: a fixture that owns the engine and world, builds
 * simple bodies and advances time, and a component that records the contact calls it receives.
 * Tests put the recorder on an object, run steps, then read its counters or the shared lists.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

// A fresh engine and physics world per test, stepped at 0.02 s unless told otherwise.
class PhysicsTest : public ::testing::Test {
 protected:
  // Declared before the world, so it is constructed first and destroyed last.
  engine::Engine engine;
  engine::PhysicsWorld physics;

  // Frame time and fixed step are set to the same length, so each frame runs one physics step and
  // n counts both. The step length is static and stays set after the call.
  void Steps(int n, float dt = 0.02f) {
    engine::Time::SetFixedDeltaTime(dt);
    engine.RunFrames(n, dt);
  }
  // y is the height of the top face: the slab is 1 thick and its centre lies half a unit lower. It
  // has no Rigidbody, so it is static.
  engine::GameObject* Ground(float y = 0, int layer = 0) {
    auto* g = engine::GameObject::Create("Ground");
    g->layer = layer;
    g->transform()->SetPosition({0, y - 0.5f, 0});
    g->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
    return g;
  }
  // Size is the full edge length, so a box resting on Ground() has its centre at half its height.
  // Destroy the returned body's gameObject() to remove the whole box.
  engine::Rigidbody* Box(engine::Vector3 at, float mass = 1, engine::Vector3 size = engine::Vector3::one()) {
    auto* o = engine::GameObject::Create("Box");
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  engine::Rigidbody* Ball(engine::Vector3 at, float radius = 0.5f, float mass = 1) {
    auto* o = engine::GameObject::Create("Ball");
    o->transform()->SetPosition(at);
    o->AddComponent<engine::SphereCollider>()->radius = radius;
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->mass = mass;
    return rb;
  }
};

// Counts trigger and collision calls on its object, and remembers the last ones. The journal lists
// trigger enters as "this>other"; the call list every trigger call as "this+other" (enter), "this=other"
// (stay) or "this-other" (exit).
class ContactLog : public engine::Component {
 public:
  // One list for all logs in the process, which is what makes the order of calls across objects
  // visible. Nothing empties it between tests, so clear it before the part to be checked.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  static std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
  }
  int enters = 0, stays = 0, exits = 0;
  int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
  engine::Collider* lastOther = nullptr;
  // A copy, so it can be read after the call has ended; stays and exits leave it as the last enter
  // set it.
  engine::Collision lastCollision;
  std::function<void()> onTriggerEnter;  // runs after the enter is counted
  void OnTriggerEnter(engine::Collider* c) override {
    ++enters;
    lastOther = c;
    journal().push_back(gameObject()->name + ">" + Name(c));
    calls().push_back(gameObject()->name + "+" + Name(c));
    // Last, so that calls set off by the callback are listed after this enter. If it deactivates
    // another body, that body's exit follows directly.
    if (onTriggerEnter) onTriggerEnter();
  }
  void OnTriggerStay(engine::Collider* c) override {
    ++stays;
    lastOther = c;
    calls().push_back(gameObject()->name + "=" + Name(c));
  }
  void OnTriggerExit(engine::Collider* c) override {
    ++exits;
    lastOther = c;
    calls().push_back(gameObject()->name + "-" + Name(c));
  }
  void OnCollisionEnter(const engine::Collision& c) override {
    ++collisionEnters;
    lastCollision = c;
  }
  void OnCollisionStay(const engine::Collision&) override { ++collisionStays; }
  void OnCollisionExit(const engine::Collision&) override { ++collisionExits; }

 private:
  // A null collider is listed as "?" instead of being dereferenced.
  static std::string Name(engine::Collider* c) { return c ? c->gameObject()->name : "?"; }
};
