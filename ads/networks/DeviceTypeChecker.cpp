/*
 * Classifies a screen by shape first and physical size second; the parameterless methods feed the
 * current screen's figures to the ones that take them.
 */
#include "ads/networks/DeviceTypeChecker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"

using engine::Screen;

namespace ads {

float DeviceTypeChecker::DiagonalInches(int width, int height, float dpi) {
  float w = static_cast<float>(width) / dpi;
  float h = static_cast<float>(height) / dpi;
  return std::sqrt(w * w + h * h);
}

DeviceTypeChecker::ENUM_Device_Type DeviceTypeChecker::TypeOf(int width, int height, float dpi) {
  int longSide = std::max(width, height);
  int shortSide = std::min(width, height);
  // A screen with no short side has no shape to judge; it is taken for a phone.
  int ratio = shortSide > 0 ? longSide / shortSide : 2;
  // The integer ratio drops fractions: 1920x1080 gives 1, so size decides, and at 400 dpi its 5.5
  // inches make a Phone. 2048x1536 at 264 dpi measures 9.7 inches, a Tablet.
  if (ratio > 1 || DiagonalInches(width, height, dpi) <= 6.5f) return ENUM_Device_Type::Phone;
  return ENUM_Device_Type::Tablet;
}

DeviceTypeChecker::ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
  return TypeOf(Screen::width(), Screen::height(), Screen::dpi());
}

float DeviceTypeChecker::DeviceDiagonalSizeInInches() {
  return DiagonalInches(Screen::width(), Screen::height(), Screen::dpi());
}

}  // namespace ads
