#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Store.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace engine {
inline void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

MATCHER_P(Near, v, "") { return engine::Vector3::Distance(arg, v) < 1e-3f; }

// "InfoText" as far as the camera rig cares: the keys it was asked to show.
class SaidLines : public engine::Component {
 public:
  std::vector<std::string> keys;
  void LangThis(const std::string& key) { keys.push_back(key); }
  static void Describe(engine::TypeBuilder<SaidLines>& t) { t.Message("LangThis", &SaidLines::LangThis); }
};

// An empty world at 1/60 s frames and 0.02 s physics steps, with a fresh store and scene lighting.
class CameraWorld : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::PhysicsWorld physics;

  CameraWorld() {
    engine::Prefs::Install(nullptr);
    engine::Time::SetFixedDeltaTime(0.02f);
    engine::RenderSettings::Reset();
  }

  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  static engine::GameObject* Make(const std::string& name, engine::Vector3 at = {},
                                  engine::GameObject* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(name);
    if (parent) o->transform()->SetParent(parent->transform(), false);
    o->transform()->SetLocalPosition(at);
    return o;
  }
  // A drawn cube with a box collider of the same size.
  static engine::GameObject* Block(const std::string& name, engine::Vector3 at, engine::Vector3 size,
                                   engine::GameObject* parent = nullptr) {
    engine::GameObject* o = Make(name, at, parent);
    o->transform()->SetLocalScale(size);
    o->AddComponent<engine::MeshFilter>();
    o->AddComponent<engine::MeshRenderer>();
    o->AddComponent<engine::BoxCollider>();
    return o;
  }
};
