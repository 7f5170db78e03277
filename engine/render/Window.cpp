/*
 * Opens an SDL window with a GL 3.3 core context, passes its events on and paces its frames. A
 * frame calls PumpEvents, draws, then calls Present, which swaps the buffers and waits for the
 * next deadline.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include "engine/render/Gpu.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // SDL applies these attributes when it creates the window, so they must be set before it.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* w =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    if (error) *error = SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Pacing is ours; a vsync wait on top would halve the rate on slow frames.
  SDL_GL_SetSwapInterval(0);
  std::unique_ptr<Window> win(new Window);
  win->window_ = w;
  win->context_ = ctx;
  // On high-DPI displays the size in pixels can exceed the one asked for.
  SDL_GL_GetDrawableSize(w, &win->width_, &win->height_);
  gpu::ContextCreated();
  return win;
}

// Undoes Open in reverse, telling gpu first, while the context still exists.
Window::~Window() {
  gpu::ContextDestroyed();
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Empties the queue even after a quit event. Handlers in onEvent run last, so they already see the
// new size.
bool Window::PumpEvents() {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    // Key repeats are ignored, or holding F11 would keep toggling.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
      if (onResize) onResize(width_, height_);
    }
    for (auto& f : onEvent) f(e);
  }
  return open;
}

void Window::Present(int targetFrameRate) {
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  double before = SDL_GetPerformanceCounter() / freq;
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  double now = SDL_GetPerformanceCounter() / freq;
  // Times the swap alone, without the wait below.
  lastSwap_ = now - before;
  if (targetFrameRate <= 0) return;
  double period = 1.0 / targetFrameRate;
  if (nextFrame_ == 0 || now - nextFrame_ > period) nextFrame_ = now;  // after a stall, start afresh
  // Counts from the previous deadline, so a frame 5 ms late at 60 per second waits 11.7 ms instead
  // of 16.7.
  nextFrame_ += period;
  // Sleep most of the wait, then spin the last millisecond for an even cadence.
  while ((now = SDL_GetPerformanceCounter() / freq) < nextFrame_) {
    double left = nextFrame_ - now;
    // With 10 ms left it sleeps 9, as SDL_Delay may overshoot.
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
  }
}

}  // namespace engine
