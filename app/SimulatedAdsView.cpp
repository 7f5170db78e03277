#include "app/SimulatedAdsView.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

// Drawn above the immediate-mode pass (order 10): an ad is the topmost thing on the screen.
constexpr int kOverlayOrder = 20;

Vector2 TopLeft(Vector2 bottomLeft) {
  return {bottomLeft.x, static_cast<float>(Screen::height()) - bottomLeft.y};
}

bool Inside(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

Rect AdRect(const SimulatedPlatform::VisibleAd& ad) { return {ad.x, ad.y, ad.width, ad.height}; }

// UiMesh takes bottom-left pixels.
ScreenRect ToMesh(const Rect& r) {
  return {r.x, static_cast<float>(Screen::height()) - r.y - r.height, r.width, r.height};
}

std::string Label(const SimulatedPlatform::VisibleAd& ad) {
  return ad.network + " " + ad.format + "  " + ad.unit;
}

}  // namespace

SimulatedAdsView::SimulatedAdsView(SimulatedPlatform& platform) : platform_(platform) {
  static std::once_flag once;
  std::call_once(once, [] { Renderer::AddOverlay(kOverlayOrder, &SimulatedAdsView::Draw); });
}

Rect SimulatedAdsView::CloseButton(const SimulatedPlatform::VisibleAd& ad) {
  float side = std::clamp(std::min(ad.width, ad.height) * 0.08f, 40.0f, 96.0f);
  float margin = side * 0.4f;
  return {ad.x + ad.width - side - margin, ad.y + margin, side, side};
}

// A tap that goes down and up on the same ad: on a full-screen ad's close button it closes the ad,
// elsewhere on an ad it is a click. The topmost ad under the finger takes it.
void SimulatedAdsView::BeginFrame() {
  // The fingers as the devices give them: the game's are blocked while an ad covers it.
  for (const Touch& t : Input::unblocked().touches) {
    Vector2 p = TopLeft(t.position);
    if (t.phase == TouchPhase::Began) {
      downs_[t.fingerId] = p;
      continue;
    }
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
    auto down = downs_.find(t.fingerId);
    if (down == downs_.end()) continue;
    Vector2 from = down->second;
    downs_.erase(down);
    if (t.phase == TouchPhase::Canceled) continue;
    auto ads = platform_.visibleAds();
    for (auto it = ads.rbegin(); it != ads.rend(); ++it) {
      if (!Inside(AdRect(*it), from)) continue;
      if (it->fullScreen && Inside(CloseButton(*it), from)) {
        if (Inside(CloseButton(*it), p)) platform_.PressClose(it->id);
      } else if (Inside(AdRect(*it), p)) {
        platform_.PressAd(it->id);
      }
      break;
    }
  }
}

void SimulatedAdsView::Draw(Renderer& renderer) {
  SimulatedPlatform* platform = SimulatedPlatform::current();
  if (!platform) return;
  auto ads = platform->visibleAds();
  if (ads.empty()) return;
  UiMesh mesh;
  const Texture2D* white = Texture2D::White().get();
  for (const auto& ad : ads) {
    Rect r = AdRect(ad);
    if (ad.fullScreen) {
      mesh.Quad(white, ToMesh(r), {0, 0}, {1, 1}, {0.08f, 0.09f, 0.12f, 1});
      float h = r.height;
      mesh.TextIn(ToMesh({r.x, r.y + h * 0.30f, r.width, h * 0.18f}), "Test Ad", static_cast<int>(h * 0.12f),
                  FontStyle::Bold, TextAnchor::MiddleCenter, {1, 0.85f, 0.2f, 1}, false, 1.0f);
      mesh.TextIn(ToMesh({r.x, r.y + h * 0.50f, r.width, h * 0.08f}), Label(ad), static_cast<int>(h * 0.035f),
                  FontStyle::Normal, TextAnchor::MiddleCenter, {0.85f, 0.85f, 0.9f, 1}, false, 1.0f);
      Rect close = CloseButton(ad);
      mesh.Quad(white, ToMesh(close), {0, 0}, {1, 1}, {0.85f, 0.85f, 0.88f, 1});
      mesh.TextIn(ToMesh(close), "X", static_cast<int>(close.height * 0.6f), FontStyle::Bold,
                  TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.12f, 1}, false, 1.0f);
    } else {
      mesh.Quad(white, ToMesh(r), {0, 0}, {1, 1}, {0.2f, 0.2f, 0.22f, 1});
      Rect inner{r.x + 2, r.y + 2, std::max(0.0f, r.width - 4), std::max(0.0f, r.height - 4)};
      mesh.Quad(white, ToMesh(inner), {0, 0}, {1, 1}, {0.97f, 0.95f, 0.85f, 1});
      // Two lines that fit the strip: the unit is on the full-screen page only.
      int size = std::clamp(static_cast<int>(std::min(inner.height * 0.4f, inner.width * 0.08f)), 8, 28);
      mesh.TextIn(ToMesh(inner), "Test Ad\n" + ad.network + " " + ad.format, size, FontStyle::Bold,
                  TextAnchor::MiddleCenter, {0.15f, 0.15f, 0.2f, 1}, false, 1.0f);
    }
  }
  DrawUiMesh(renderer, mesh);
}
