/*
 * Holds the process-wide settings and the single installed Device behind the static accessors;
 * SetDevice and ResetForTests destroy the previous device, so a reference kept from device() must
 * not outlive either call.
 */
#include "engine/core/Application.h"

namespace engine {

int Application::targetFrameRate = -1;
int Application::sleepTimeout = -2;
std::string Application::productName = "Offroad Truck";
std::string Application::identifier = "com.offroad.truck";
bool Application::focused_ = true;
bool Application::quitRequested_ = false;

namespace {
// Built on first use, so device() already works during static initialisation.
std::unique_ptr<Device>& DeviceSlot() {
  static std::unique_ptr<Device> device = std::make_unique<FakeDevice>();
  return device;
}
}  // namespace

Device& Application::device() { return *DeviceSlot(); }
void Application::SetDevice(std::unique_ptr<Device> device) { DeviceSlot() = std::move(device); }

void Application::ResetForTests() {
  targetFrameRate = -1;
  sleepTimeout = -2;
  focused_ = true;
  quitRequested_ = false;
  DeviceSlot() = std::make_unique<FakeDevice>();
}

}  // namespace engine
