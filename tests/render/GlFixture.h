#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine::test {

struct Rgba {
  int r, g, b, a;
};

// One off-screen context for the whole test binary, on llvmpipe with a fixed vector width so pixels
// do not depend on the machine's CPU. It is never destroyed: unloading the driver at exit would hide
// the origin of its own allocations from the leak checker.
inline OffscreenContext* SharedContext(std::string* why) {
  static std::string error;
  static OffscreenContext* context = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    return OffscreenContext::Create(&error).release();
  }();
  *why = error;
  return context;
}

// Per-channel comparison of 0..255 values; the message shows both colours.
inline ::testing::AssertionResult ColorNear(Rgba actual, Color expected, int tolerance = 3) {
  int e[4] = {int(std::lround(expected.r * 255)), int(std::lround(expected.g * 255)),
              int(std::lround(expected.b * 255)), int(std::lround(expected.a * 255))};
  int a[4] = {actual.r, actual.g, actual.b, actual.a};
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - e[c]) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << a[0] << ", " << a[1] << ", " << a[2] << ") is not within " << tolerance
             << " of (" << e[0] << ", " << e[1] << ", " << e[2] << ")";
  return ::testing::AssertionSuccess();
}

// An engine, a renderer of a small target and a FakeDevice of the same size (the UI lays out by it).
class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;

  void SetUp() override {
    std::string why;
    if (!SharedContext(&why)) GTEST_SKIP() << "no GL context can be made here: " << why;
    auto device = std::make_unique<FakeDevice>();
    device->width = kWidth, device->height = kHeight;
    Application::SetDevice(std::move(device));
    RenderSettings::Reset();
    QualitySettings::SetQualityLevel(3);
    engine_ = std::make_unique<Engine>();
    renderer_ = std::make_unique<Renderer>(kWidth, kHeight);
    engine_->AddSystem(renderer_.get());
  }
  void TearDown() override {
    if (engine_) engine_->RemoveSystem(renderer_.get());
    engine_.reset();
    renderer_.reset();
    Application::SetDevice(std::make_unique<FakeDevice>());
  }

  // A camera at the origin looking along +Z, clearing to black.
  Camera* MakeCamera(Color background = Color::black()) {
    GameObject* o = GameObject::Create("Camera");
    o->tag = "MainCamera";
    Camera* c = o->AddComponent<Camera>();
    c->clearFlags = Camera::ClearFlags::SolidColor;
    c->backgroundColor = background;
    return c;
  }
  MeshRenderer* MakeShape(PrimitiveType type, Vector3 position, Color color,
                          ShaderKind shader = ShaderKind::Unlit, Vector3 scale = Vector3::one()) {
    GameObject* o = GameObject::Create("Shape");
    o->transform()->SetPosition(position);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->primitive = type;
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->shader = shader;
    r->color = color;
    return r;
  }
  void Draw() {
    engine_->Frame(1.0 / 60.0);
    pixels_ = renderer_->ReadPixels();
  }
  // (0, 0) is the top left.
  Rgba At(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  Rgba Centre() const { return At(kWidth / 2, kHeight / 2); }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine::test
