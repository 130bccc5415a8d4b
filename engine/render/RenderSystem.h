#pragma once
// Everything a run draws with, hooked into the frame loop: the screen, the UI draw list, the
// window (window runs only) and the renderer (GL ES with a window, the null renderer
// without) with its render list. The engine owns one; its objects reach it through their
// context (render()).
//
// Frame phases: Input pumps the window's events (the input layer gets each through the
// window's event listener) and takes the screen size from the drawable; Render draws the
// cameras and their passes; PostRender draws the UI list, captures when asked, presents,
// and empties the list for the next frame.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Image.h"
#include "engine/render/RenderList.h"
#include "engine/render/Screen.h"

namespace engine {
class Runtime;
namespace platform {
class Window;
}
}  // namespace engine

namespace engine::render {

class Renderer;
class UiDrawList;

inline constexpr const char* kDefaultFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct VideoOptions {
  bool window = false;                // false: no window, no GL, the null renderer
  int width = Screen::kDefaultWidth;  // window size in points; headless, the screen size
  int height = Screen::kDefaultHeight;
  std::optional<Rect> safeArea;  // simulated safe area in pixels (bottom-left origin)
  std::string title = "railsketch";
  std::string fontFile = kDefaultFontFile;
  // Where UI images are read by name (<folder>/<name>.png): the engine's content root's.
  std::filesystem::path textureFolder = "content/textures";
  // Headless only: pretend to be a device without full-screen image effects (tests of the
  // fallback paths).
  bool headlessWithoutImageEffects = false;
};

class RenderSystem {
 public:
  // With options.window, throws std::runtime_error when the window or GL cannot start.
  RenderSystem(FrameLoop& loop, Runtime& runtime, const VideoOptions& options);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  Screen& screen() { return screen_; }
  UiDrawList& uiDrawList() { return *ui_; }
  Renderer& renderer() { return *renderer_; }
  // The cameras, lights and drawables the renderer draws (the renderer's own list).
  RenderList& list();
  // Nullptr in a headless run.
  platform::Window* window() { return window_.get(); }
  bool hasWindow() const { return window_ != nullptr; }
  // The window was asked to close (the quit notification has gone out).
  bool quitRequested() const;

  // The frame finished next is copied into capture() (window runs only).
  void requestCapture();
  const Image& capture() const;

 private:
  FrameLoop& loop_;
  Runtime& runtime_;
  Screen screen_;
  std::unique_ptr<UiDrawList> ui_;
  std::unique_ptr<platform::Window> window_;  // declared before the renderer: outlives it
  std::unique_ptr<Renderer> renderer_;
  FrameLoop::HookId hooks_[3] = {};
};

}  // namespace engine::render
