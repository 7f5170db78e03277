#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

// The game's resizable SDL window with a GL 3.3 core context. F11 toggles desktop fullscreen.
// Events the window does not consume go to `onEvent` (input reads them there).
class Window {
 public:
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending events; returns false once the window was asked to close.
  bool PumpEvents();
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // Shows the frame, then sleeps so frames start at most `targetFrameRate` times a second (<= 0: no cap).
  void Present(int targetFrameRate);
  // How long the last Present's swap took, its pacing wait left out.
  double lastSwapSeconds() const { return lastSwap_; }
  // Size of the drawable area in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  std::function<void(int, int)> onResize;
  std::vector<std::function<void(const SDL_Event&)>> onEvent;

 private:
  Window() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false;
  double nextFrame_ = 0;
  double lastSwap_ = 0;
};

}  // namespace engine
