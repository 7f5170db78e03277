#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

// Counts the messages an object was sent ("GUIEngine" as the water volumes see it).
class MessageLog : public engine::Component {
 public:
  std::vector<std::string> got;
  void GetinWater() { got.push_back("GetinWater"); }
  void GetoutWater() { got.push_back("GetoutWater"); }
  static void Describe(engine::TypeBuilder<MessageLog>& t) {
    t.Message("GetinWater", &MessageLog::GetinWater).Message("GetoutWater", &MessageLog::GetoutWater);
  }
};

// An empty world without gravity-free tricks: 1/60 s frames, 0.02 s physics steps, a fresh store, a
// seeded generator.
class EnvWorld : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::PhysicsWorld physics;

  EnvWorld() {
    engine::Prefs::Install(nullptr);
    engine::Input::Reset();
    engine::Random::InitState(1);
    engine::Time::SetFixedDeltaTime(0.02f);
  }

  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

 public:
  static engine::GameObject* Make(const std::string& name, engine::Vector3 at = {},
                                  engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name);
    if (parent) o->transform()->SetParent(parent->transform(), false);
    o->transform()->SetLocalPosition(at);
    return o;
  }
  // A static trigger box.
  static engine::GameObject* Zone(const std::string& name, const std::string& tag, engine::Vector3 at,
                                  engine::Vector3 size) {
    engine::GameObject* o = Make(name, at);
    o->tag = tag;
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return o;
  }
  // A loose box of 1 m with a body.
  static engine::GameObject* Body(const std::string& name, engine::Vector3 at, float mass = 50) {
    engine::GameObject* o = Make(name, at);
    o->AddComponent<engine::BoxCollider>();
    o->AddComponent<engine::Rigidbody>()->mass = mass;
    return o;
  }
};
