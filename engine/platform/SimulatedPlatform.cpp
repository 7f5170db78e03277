#include "engine/platform/SimulatedPlatform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AdMobSdk.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/AppLovinSdk.h"
#include "engine/platform/ConsentService.h"
#include "engine/platform/GameService.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/NotificationService.h"

namespace engine {

namespace {

SimulatedPlatform* g_current = nullptr;

// Runs the callbacks of off-thread scripts, one after another, as a real SDK's own thread would.
class SdkThread {
 public:
  SdkThread() : thread_([this] { Run(); }) {}
  ~SdkThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }
  // Until every job handed over has run; false when that took longer than `limit`.
  bool WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return jobs_.empty() && !running_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      running_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false, stopping_ = false;
  std::thread thread_;  // last: starts once the rest exists
};

}  // namespace

struct SimulatedPlatform::Impl {
  struct Scheduled {
    bool offThread;
    std::function<void()> onMain, deliver;
  };
  std::map<std::pair<double, uint64_t>, Scheduled> schedule;  // by due time, then order of scheduling
  uint64_t nextSeq = 0;
  struct OnScreen {
    VisibleAd ad;
    ScreenSpot spot;
    std::function<void()> onClose, onPress;
  };
  std::map<uint64_t, OnScreen> screen;  // ids grow, so this is bottom-most first
  uint64_t nextScreenId = 0;
  std::mt19937_64 random;
  std::unique_ptr<SdkThread> sdkThread;
  bool foreground = true;
};

SimulatedPlatform::SimulatedPlatform(SimulationScript script, uint32_t seed)
    : impl_(std::make_unique<Impl>()), script_(std::move(script)) {
  // Its own stream: drawing fills never moves the engine's generator, so runs without ads stay as
  // they were.
  impl_->random.seed(0x5d1a7ed0ULL ^ (static_cast<uint64_t>(seed) << 17) ^ seed);
  admob_ = std::make_unique<AdMobSdk>(*this);
  applovin_ = std::make_unique<AppLovinSdk>(*this);
  gameService_ = std::make_unique<GameService>(*this);
  android_ = std::make_unique<AndroidBridge>(*this);
  consent_ = std::make_unique<ConsentService>(*this);
  notifications_ = std::make_unique<NotificationService>(*this);
  previous_ = g_current;
  g_current = this;
}

SimulatedPlatform::~SimulatedPlatform() {
  impl_->sdkThread.reset();  // joins: no callback runs past this point
  if (g_current == this) g_current = previous_;
}

SimulatedPlatform* SimulatedPlatform::current() { return g_current; }

void SimulatedPlatform::BeginFrame() { Poll(Time::realtimeSinceStartup()); }

void SimulatedPlatform::Poll(double now) {
  MainThreadQueue::MarkMainThread();
  now_ = std::max(now_, now);
  // What the SDK thread was handed last frame has posted its work by now, whatever the machine's speed,
  // and it is handed nothing more until the queue has run: what ran in which frame never depends on
  // the threads' timing.
  if (impl_->sdkThread && !impl_->sdkThread->WaitIdle(std::chrono::seconds(2)))
    Log::Error("simulated platform: an SDK callback has run for more than 2 s off the main thread");
  MainThreadQueue::RunPending();
  // Answers scheduled while answering (with no delay) run in the same turn; the bound stops a loop.
  for (int budget = 100000; budget > 0 && !impl_->schedule.empty(); --budget) {
    auto first = impl_->schedule.begin();
    if (first->first.first > now_) break;
    Impl::Scheduled s = std::move(first->second);
    impl_->schedule.erase(first);
    if (s.onMain) s.onMain();
    if (!s.deliver) continue;
    if (s.offThread) {
      if (!impl_->sdkThread) impl_->sdkThread = std::make_unique<SdkThread>();
      impl_->sdkThread->Push(std::move(s.deliver));
    } else {
      s.deliver();
    }
  }
  notifications_->Poll(now_);
}

void SimulatedPlatform::Schedule(double delay, bool offThread, std::function<void()> onMain,
                                 std::function<void()> deliver) {
  impl_->schedule.emplace(std::make_pair(now_ + std::max(0.0, delay), impl_->nextSeq++),
                          Impl::Scheduled{offThread, std::move(onMain), std::move(deliver)});
}

double SimulatedPlatform::Chance() {
  return static_cast<double>(impl_->random() >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t SimulatedPlatform::ShowOnScreen(VisibleAd ad, ScreenSpot spot, std::function<void()> onClose,
                                         std::function<void()> onPress) {
  uint64_t id = ++impl_->nextScreenId;
  ad.id = id;
  ad.fullScreen = spot == ScreenSpot::FullScreen;
  bool wasCovered = fullScreenShowing();
  impl_->screen.emplace(id, Impl::OnScreen{std::move(ad), spot, std::move(onClose), std::move(onPress)});
  // A full-screen ad is another activity on top of the game's: the game goes to the background.
  if (spot == ScreenSpot::FullScreen && !wasCovered && script_.Flag("admob.appStateOnFullScreen", true))
    SetApplicationForeground(false);
  return id;
}

void SimulatedPlatform::HideFromScreen(uint64_t id) {
  auto it = impl_->screen.find(id);
  if (it == impl_->screen.end()) return;
  bool fullScreen = it->second.ad.fullScreen;
  impl_->screen.erase(it);
  if (fullScreen && !fullScreenShowing() && script_.Flag("admob.appStateOnFullScreen", true))
    SetApplicationForeground(true);
}

std::vector<SimulatedPlatform::VisibleAd> SimulatedPlatform::visibleAds() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float dpi = Screen::dpi();
  float px = dpi > 0 ? dpi / 160.0f : 1.0f;  // pixels per density-independent pixel
  std::vector<VisibleAd> out;
  for (auto& [id, s] : impl_->screen) {
    VisibleAd a = s.ad;
    if (s.spot == ScreenSpot::FullScreen) {
      a.x = 0, a.y = 0, a.width = w, a.height = h;
    } else {
      a.width = std::min(w, a.width * px), a.height = std::min(h, a.height * px);
      float left = 0, centreX = (w - a.width) / 2, right = w - a.width;
      float top = 0, centreY = (h - a.height) / 2, bottom = h - a.height;
      switch (s.spot) {
        case ScreenSpot::Top: a.x = centreX, a.y = top; break;
        case ScreenSpot::Bottom: a.x = centreX, a.y = bottom; break;
        case ScreenSpot::TopLeft: a.x = left, a.y = top; break;
        case ScreenSpot::TopRight: a.x = right, a.y = top; break;
        case ScreenSpot::BottomLeft: a.x = left, a.y = bottom; break;
        case ScreenSpot::BottomRight: a.x = right, a.y = bottom; break;
        case ScreenSpot::Center: a.x = centreX, a.y = centreY; break;
        case ScreenSpot::CenterLeft: a.x = left, a.y = centreY; break;
        case ScreenSpot::FullScreen: break;
      }
    }
    out.push_back(std::move(a));
  }
  return out;
}

bool SimulatedPlatform::fullScreenShowing() const {
  for (auto& [id, s] : impl_->screen)
    if (s.ad.fullScreen) return true;
  return false;
}

void SimulatedPlatform::PressClose(uint64_t id) {
  auto it = impl_->screen.find(id);
  if (it == impl_->screen.end() || !it->second.onClose) return;
  auto onClose = it->second.onClose;  // it may take the ad off the screen
  onClose();
}

void SimulatedPlatform::PressAd(uint64_t id) {
  auto it = impl_->screen.find(id);
  if (it == impl_->screen.end() || !it->second.onPress) return;
  auto onPress = it->second.onPress;
  onPress();
}

void SimulatedPlatform::SetApplicationForeground(bool foreground) {
  if (impl_->foreground == foreground) return;
  impl_->foreground = foreground;
  admob_->NotifyAppState(foreground ? admob::AppState::Foreground : admob::AppState::Background);
}

}  // namespace engine
