/*
 * Builds the screen, UI list, window and renderer, then drives them from three frame loop hooks.
 * Each frame, Input refreshes the screen size, Render draws the cameras, and PostRender finishes
 * the frame and empties the UI list. Both branches of the constructor create a renderer, so the
 * hooks and accessors use it without a check.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

namespace engine::render {

RenderSystem::RenderSystem(FrameLoop& loop, Runtime& runtime, const VideoOptions& options)
    : loop_(loop),
      runtime_(runtime),
      screen_(options.width, options.height),
      ui_(std::make_unique<UiDrawList>()) {
  screen_.setSimulatedSafeArea(options.safeArea);
  if (options.window) {
    window_ = std::make_unique<platform::Window>(
        platform::WindowOptions{options.width, options.height, options.title});
    window_->setPauseHandler([this](bool paused) { runtime_.sendApplicationPause(paused); });
    window_->setQuitHandler([this] { runtime_.sendApplicationQuit(); });
    const glm::ivec2 size = window_->drawableSize();
    // The options give points, the drawable gives pixels: at a display scale of 2, a width of 540
    // becomes 1080.
    screen_.setSize(size.x, size.y);
    renderer_ = std::make_unique<GlRenderer>(*window_, options.fontFile, options.textureFolder);
  } else {
    renderer_ = std::make_unique<NullRenderer>(!options.headlessWithoutImageEffects);
  }

  hooks_[0] = loop_.addHook(FrameLoop::Phase::Input, [this] {
    if (!window_) return;
    window_->pollEvents();
    const glm::ivec2 size = window_->drawableSize();
    screen_.setSize(size.x, size.y);
    window_->setVSync(runtime_.time().vSyncCount() > 0);
  });
  hooks_[1] = loop_.addHook(FrameLoop::Phase::Render, [this] { renderer_->renderCameras(); });
  hooks_[2] = loop_.addHook(FrameLoop::Phase::PostRender, [this] {
    renderer_->finishFrame(*ui_);
    // finishFrame() takes the list as const, so it is emptied here, in headless runs too;
    // otherwise old items would pile up.
    ui_->clear();
  });
}

RenderSystem::~RenderSystem() {
  // The hooks capture `this`, so they go before anything they use.
  for (FrameLoop::HookId id : hooks_) loop_.removeHook(id);
  // The GL renderer was built on the window and must be gone before it.
  renderer_.reset();
  window_.reset();
}

RenderList& RenderSystem::list() { return renderer_->list(); }

bool RenderSystem::quitRequested() const { return window_ && window_->quitRequested(); }

void RenderSystem::requestCapture() { renderer_->requestCapture(); }

const Image& RenderSystem::capture() const { return renderer_->capture(); }

}  // namespace engine::render
