#pragma once
// The one SDL window of a run with its OpenGL ES 3.0 context (GLSL ES 300 shaders only, so
// the renderer that runs on the desktop is the one a phone runs).
//
// Guarantees:
// - Construction either gives a window with a current ES 3 context or throws
//   std::runtime_error saying what failed (no video driver, no ES 3 context, ...).
// - pollEvents() hands every pending SDL event to the event listener (the input layer)
//   before acting on it itself: focus changes and the application going to or coming back
//   from the background become pause notifications (sent only when the state changes), a
//   quit request becomes a quit notification, sent once.
// - With SDL_VIDEODRIVER=offscreen no display is needed (Mesa's llvmpipe gives GL ES).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace engine::platform {

struct WindowOptions {
  int width = 540;  // in screen points; high-DPI screens give a larger drawable
  int height = 960;
  std::string title = "railsketch";
};

class Window {
 public:
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Receives every SDL event pollEvents() takes from the queue, first.
  void setEventListener(std::function<void(const SDL_Event&)> listener) {
    listener_ = std::move(listener);
  }
  // Called with true when the window loses focus or the application goes to the
  // background, with false when it comes back; only on a change.
  void setPauseHandler(std::function<void(bool paused)> handler) { onPause_ = std::move(handler); }
  // Called once, on the first quit request (window closed, SIGINT through SDL, app
  // terminating).
  void setQuitHandler(std::function<void()> handler) { onQuit_ = std::move(handler); }

  void pollEvents();
  bool quitRequested() const { return quitRequested_; }
  bool paused() const { return paused_; }

  // Size of the drawable in pixels (what the renderer draws into).
  glm::ivec2 drawableSize() const;
  // Shows the frame drawn since the last present.
  void present();
  // Vertical sync on or off; ignored where the driver cannot change it.
  void setVSync(bool on);
  // The swap waits for the display: vertical sync is on as far as the driver says, and
  // there is a display (the offscreen driver accepts an interval it has no vblank for).
  bool vSyncActive() const { return vSyncActive_; }
  // The refresh rate of the window's display in Hz, 0 when the driver does not say.
  int displayRefreshRate() const;

  SDL_Window* sdlWindow() const { return window_.get(); }

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const;
  };
  struct ContextDeleter {
    void operator()(void* context) const;
  };
  void setPaused(bool paused);
  void requestQuit();

  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<void, ContextDeleter> context_;
  std::function<void(const SDL_Event&)> listener_;
  std::function<void(bool)> onPause_;
  std::function<void()> onQuit_;
  bool quitRequested_ = false;
  bool paused_ = false;
  int swapInterval_ = -2;  // not yet set
  bool vSyncActive_ = false;
  bool hasDisplay_ = true;  // a video driver that shows frames on a screen
};

}  // namespace engine::platform
