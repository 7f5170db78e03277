#pragma once

// Tells a phone from a tablet for the AdMob banner sizes.
namespace ads {

class DeviceTypeChecker {
 public:
  enum class ENUM_Device_Type { Tablet = 0, Phone = 1, other = 2 };

  // Phone when the screen's long side is at least twice its short side (integer ratio above 1), or
  // when its diagonal is at most 6.5 inches; otherwise Tablet. Reads the device's screen.
  static ENUM_Device_Type GetDeviceType();
  static float DeviceDiagonalSizeInInches();

  // The same rule on given figures. A dpi of 0 gives an infinite diagonal.
  static ENUM_Device_Type TypeOf(int width, int height, float dpi);
  static float DiagonalInches(int width, int height, float dpi);
};

}  // namespace ads
