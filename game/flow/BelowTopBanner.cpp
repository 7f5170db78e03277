/*
 * Moves an element below the top banner and shrinks it if space is short. Awake stores the
 * original position and scale; LateUpdate works from those whenever the banner or the screen size
 * changes.
 */
#include "game/flow/BelowTopBanner.h"

#include <algorithm>

#include "ads/core/BannerSpace.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
constexpr float kSmallest = 0.5f;
}

void BelowTopBanner::Awake() {
  position_ = transform()->localPosition();
  scale_ = transform()->localScale();
}

void BelowTopBanner::LateUpdate() {
  float banner = ads::TopBannerBottom();
  if (placed_ && banner == banner_ && Screen::width() == width_ && Screen::height() == height_) return;
  placed_ = true;
  banner_ = banner;
  width_ = Screen::width();
  height_ = Screen::height();
  // Restored before measuring, or each new layout would add to the last shift and shrink.
  transform()->SetLocalPosition(position_);
  transform()->SetLocalScale(scale_);
  if (banner <= 0) return;
  ElementLayout at = LayoutOf(gameObject());  // pixels, origin bottom left
  float screenH = static_cast<float>(Screen::height());
  float perUnit = at.scale.y;                          // pixels per canvas unit here
  float top = screenH - (at.rect.y + at.rect.height);  // pixels below the screen's top edge
  float want = banner + gap * perUnit;
  if (perUnit <= 0 || at.rect.height <= 0 || top >= want) return;
  // With 2 pixels per unit, `bottom` 300 and `want` 120, room is 480; a 600 pixel element shrinks
  // to 0.8. Negative room ends at `kSmallest`.
  float room = bottom * perUnit - want;
  float shrink = std::clamp(room / at.rect.height, kSmallest, 1.0f);
  // The element's top goes to `want`; its pivot moves with the shrunk height.
  const RectTransform* rt = GetComponent<RectTransform>();
  float pivotY = rt ? rt->pivot.y : 0.5f;
  float pivotNow = at.rect.y + pivotY * at.rect.height;
  float pivotThen = screenH - want - (1 - pivotY) * at.rect.height * shrink;
  // Local position is in the parent's units, so the element's own scale is divided out.
  float parentPerUnit = scale_.y != 0 ? perUnit / scale_.y : perUnit;
  transform()->SetLocalPosition(position_ + Vector3(0, (pivotThen - pivotNow) / parentPerUnit, 0));
  transform()->SetLocalScale({scale_.x * shrink, scale_.y * shrink, scale_.z});
}
