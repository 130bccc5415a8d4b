#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <stdexcept>

namespace engine::platform {
namespace {

// SDL's video subsystem and the GL driver are set up once per process and never torn down:
// Mesa's driver leaves small blocks behind when it is unloaded, and a driver that stays
// loaded lets the next window (tests make many) start quickly.
void EnsureVideo() {
  static bool ready = false;
  if (ready) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  if (SDL_GL_LoadLibrary(nullptr) != 0)
    throw std::runtime_error(std::string("cannot load the OpenGL ES library: ") + SDL_GetError());
  ready = true;
}

}  // namespace

void Window::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void Window::ContextDeleter::operator()(void* context) const {
  SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

Window::Window(const WindowOptions& options) {
  EnsureVideo();
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // With alpha the screen has the format of the renderer's multisampled scene image, which
  // then resolves straight onto it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const auto create = [&] {
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags));
    if (window_) context_.reset(SDL_GL_CreateContext(window_.get()));
  };
  create();
  if (!context_) {
    // A driver without an alpha channel on screen still draws; the renderer then resolves
    // through an image of its own.
    spdlog::debug("no window with alpha ({}); trying without", SDL_GetError());
    context_.reset();
    window_.reset();
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    create();
  }
  if (!window_)
    throw std::runtime_error(std::string("cannot create the window: ") + SDL_GetError());
  if (!context_)
    throw std::runtime_error(std::string("cannot create an OpenGL ES 3.0 context: ") +
                             SDL_GetError());
  if (SDL_GL_MakeCurrent(window_.get(), context_.get()) != 0)
    throw std::runtime_error(std::string("cannot make the OpenGL ES context current: ") +
                             SDL_GetError());
  int profile = 0, major = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  if (profile != SDL_GL_CONTEXT_PROFILE_ES || major < 3)
    throw std::runtime_error("the driver gave no OpenGL ES 3 context");
  const char* driver = SDL_GetCurrentVideoDriver();
  hasDisplay_ = driver == nullptr ||
                (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
  const glm::ivec2 size = drawableSize();
  spdlog::debug("window {}x{} points, drawable {}x{} pixels, video driver '{}'", options.width,
                options.height, size.x, size.y, SDL_GetCurrentVideoDriver());
}

Window::~Window() {
  // The context goes before its window.
  context_.reset();
  window_.reset();
}

void Window::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (listener_) listener_(e);
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        requestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        setPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setPaused(false);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setPaused(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setPaused(false);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) requestQuit();
        break;
      default:
        break;
    }
  }
}

void Window::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (onPause_) onPause_(paused);
}

void Window::requestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  if (onQuit_) onQuit_();
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_.get(), &w, &h);
  return {w, h};
}

void Window::present() { SDL_GL_SwapWindow(window_.get()); }

void Window::setVSync(bool on) {
  const int interval = on ? 1 : 0;
  if (interval == swapInterval_) return;
  swapInterval_ = interval;
  if (SDL_GL_SetSwapInterval(interval) != 0)
    spdlog::debug("vertical sync {} not available: {}", on ? "on" : "off", SDL_GetError());
  // What the driver reports it does, not what was asked.
  vSyncActive_ = hasDisplay_ && SDL_GL_GetSwapInterval() != 0;
}

int Window::displayRefreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace engine::platform
