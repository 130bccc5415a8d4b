#pragma once
// The renderer behind the frame loop's Render and PostRender phases. Two exist: the GL ES
// renderer of a window run and the null renderer of a headless run, which accepts
// everything and draws nothing (and says image effects are unsupported).
//
// One frame: renderCameras() clears the screen and draws every enabled camera in depth
// order (each camera with post-render passes renders into an offscreen image that its
// passes carry to the screen), then finishFrame() draws the UI list over everything,
// captures the frame when asked, and presents it. What it draws is in its render list.
#include <cstdint>

#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/RenderList.h"

namespace engine::render {

class UiDrawList;

// What the last frame cost, for tests and benchmarks.
struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;        // mesh draws
  int materialChanges = 0;  // how often the bound material changed between draws
  int passes = 0;           // post-render passes drawn
  int shadowDrawCalls = 0;  // caster draws into the shadow map
  int culled = 0;           // objects outside every camera's view, not drawn
  int redrawnPixels = 0;    // scene pixels drawn again; the others kept from the last frame
  int uiDrawCalls = 0;
  int meshUploads = 0;
  int64_t meshUploadBytes = 0;  // of vertices and indices; a mesh edited at its end sends that end
  int glyphsRasterised = 0;  // new glyphs drawn into the text atlas
};

class Renderer {
 public:
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Full-screen image effects (post-render passes) can be drawn.
  virtual bool supportsImageEffects() const = 0;
  virtual bool isShaderSupported(Shader shader) const = 0;

  virtual void renderCameras() = 0;
  virtual void finishFrame(const UiDrawList& ui) = 0;

  // The next finishFrame() copies the finished frame into capture() before presenting.
  void requestCapture() { captureRequested_ = true; }
  // The last captured frame; empty (0 x 0) until one was captured.
  const Image& capture() const { return capture_; }

  const FrameStats& lastFrameStats() const { return stats_; }

  // The cameras, lights and drawables of this renderer's engine.
  RenderList& list() { return list_; }
  const RenderList& list() const { return list_; }

  // Whether a frame may draw again only where its picture differs from the last one (on by
  // default). Off, every frame draws every pixel; the pictures are the same either way.
  void setPartialRedraw(bool on) { partialRedraw_ = on; }
  // Someone else drew on the screen: the next frame paints all of it again.
  void screenOverwritten() { screenOverwritten_ = true; }

 protected:
  Renderer();
  RenderList list_;
  bool captureRequested_ = false;
  bool partialRedraw_ = true;
  bool screenOverwritten_ = false;
  Image capture_;
  FrameStats stats_;
};

// Headless runs: a capable device that draws nothing. It answers yes to every capability so
// that the game takes the same path as in a window (a fade that found no image effects would
// switch its camera off), which keeps headless replays equal to window runs.
class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(bool imageEffects = true) : imageEffects_(imageEffects) {}
  bool supportsImageEffects() const override { return imageEffects_; }
  bool isShaderSupported(Shader) const override { return imageEffects_; }
  void renderCameras() override { stats_ = {}; }
  void finishFrame(const UiDrawList&) override { captureRequested_ = false; }

 private:
  bool imageEffects_;
};

}  // namespace engine::render
