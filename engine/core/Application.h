#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What the game asks of the device it runs on. The desktop build answers from the operating system;
// tests install a FakeDevice and script it.
class Device {
 public:
  virtual ~Device() = default;
  virtual std::string PersistentDataPath() = 0;  // folder for the store and caches; created on demand
  virtual int SystemMemoryMB() = 0;
  virtual int GraphicsMemoryMB() { return 0; }  // dedicated video memory, where the platform tells
  virtual int ProcessorCount() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual float ScreenDpi() = 0;
  virtual std::string SystemLanguage() = 0;  // English name of the language: "English", "Turkish", ...
  // Returns false when the address is refused (only http and https are opened) or nothing could open it.
  virtual bool OpenURL(const std::string& url) = 0;
};

class DesktopDevice : public Device {
 public:
  DesktopDevice(std::string productName, int screenWidth, int screenHeight);
  std::string PersistentDataPath() override;
  int SystemMemoryMB() override;
  int ProcessorCount() override;
  int ScreenWidth() override { return width_; }
  int ScreenHeight() override { return height_; }
  float ScreenDpi() override { return 96.0f; }
  std::string SystemLanguage() override;
  bool OpenURL(const std::string& url) override;
  void SetScreenSize(int w, int h) { width_ = w, height_ = h; }

 private:
  std::string product_;
  int width_, height_;
};

class FakeDevice : public Device {
 public:
  std::string dataPath = "/tmp";
  int memoryMB = 4096;
  int graphicsMB = 0;
  int processors = 8;
  int width = 1920, height = 1080;
  float dpi = 160.0f;
  std::string language = "English";
  std::vector<std::string> openedURLs;

  std::string PersistentDataPath() override { return dataPath; }
  int SystemMemoryMB() override { return memoryMB; }
  int GraphicsMemoryMB() override { return graphicsMB; }
  int ProcessorCount() override { return processors; }
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  float ScreenDpi() override { return dpi; }
  std::string SystemLanguage() override { return language; }
  bool OpenURL(const std::string& url) override {
    openedURLs.push_back(url);
    return true;
  }
};

// Application-wide settings and services, as game code sees them.
class Application {
 public:
  static Device& device();
  // Installs the device (the previous one is dropped); the engine starts with a FakeDevice.
  static void SetDevice(std::unique_ptr<Device> device);

  static int targetFrameRate;  // -1: as fast as the platform allows
  static int sleepTimeout;     // seconds; -1 never sleeps
  static std::string productName;
  static std::string identifier;

  static bool isFocused() { return focused_; }
  static bool quitRequested() { return quitRequested_; }
  static void Quit() { quitRequested_ = true; }
  static bool OpenURL(const std::string& url) { return device().OpenURL(url); }
  static std::string persistentDataPath() { return device().PersistentDataPath(); }
  static std::string systemLanguage() { return device().SystemLanguage(); }

  // Called by the engine when the window or the app gains or loses focus.
  static void SetFocused(bool f) { focused_ = f; }
  static void ResetForTests();

 private:
  static bool focused_;
  static bool quitRequested_;
};

struct SystemInfo {
  static int systemMemorySize() { return Application::device().SystemMemoryMB(); }
  static int graphicsMemorySize() { return Application::device().GraphicsMemoryMB(); }
  static int processorCount() { return Application::device().ProcessorCount(); }
};

struct Screen {
  static int width() { return Application::device().ScreenWidth(); }
  static int height() { return Application::device().ScreenHeight(); }
  static float dpi() { return Application::device().ScreenDpi(); }
  static int& sleepTimeout() { return Application::sleepTimeout; }
  static constexpr int NeverSleep = -1;
};

}  // namespace engine
