#pragma once
// A camera: draws the drawables whose object layer is in its culling mask, orthographic or
// perspective, into the whole screen. Cameras draw in increasing `depth` (equal depths in
// the order they were enabled); each clears as its clear flags say.
//
// Conventions: the camera looks along its transform's forward (+Z), +X is screen right and
// +Y screen up. Screen points are pixels with the origin at the bottom-left; their z is the
// distance in world units in front of the camera, along its forward axis. The aspect ratio
// is its engine's screen's. An enabled camera is in its engine's render list.
//
// Post-render passes: a camera with enabled passes draws into an offscreen image; each pass
// draws that image through its material into the next image, the last one onto the screen.
// A pass's `beforeDraw` runs right before it is drawn (set "_Value" there). Passes draw only
// where the renderer supports image effects; elsewhere the camera draws straight onto the
// screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/RenderList.h"

namespace engine {

// SolidColor clears colour and depth; Depth keeps what earlier cameras drew and clears
// depth; Nothing clears neither.
enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera final : public Component, private render::RenderList::Member {
 public:
  ~Camera() override;

  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool on) { orthographic_ = on; }
  // Half the height of the view in world units (orthographic).
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float size) { orthographicSize_ = size; }
  // Vertical field of view in degrees (perspective).
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void setNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void setFarClipPlane(float d) { far_ = d; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void setClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  const Color& clearColor() const { return clearColor_; }
  void setClearColor(const Color& c) { clearColor_ = c; }
  // Layer bits: an object is drawn when bit (1 << layer) is set. -1 draws every layer.
  int32_t cullingMask() const { return cullingMask_; }
  void setCullingMask(int32_t mask) { cullingMask_ = mask; }
  bool seesLayer(int layer) const {
    return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(cullingMask_) >> layer) & 1u);
  }
  float depth() const { return depth_; }
  void setDepth(float depth) { depth_ = depth; }

  // Linear distance fog of the lit and unlit shaders, from fogStart to fogEnd.
  bool fog() const { return fog_; }
  void setFog(bool on) { fog_ = on; }
  const Color& fogColor() const { return fogColor_; }
  float fogStart() const { return fogStart_; }
  float fogEnd() const { return fogEnd_; }
  void setFogRange(float start, float end) {
    fogStart_ = start;
    fogEnd_ = end;
  }
  void setFogColor(const Color& c) { fogColor_ = c; }

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to view space for GL (view space looks along -Z).
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  // The ray from the near plane through the pixel, along the view.
  Ray ScreenPointToRay(const Vec2& pixels) const;
  // Pixel position (x, y) and distance in front of the camera (z) of a world point.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // The world point at pixel (x, y), `z` world units in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;

  using PassId = uint32_t;
  struct PostRenderPass {
    PassId id;
    std::shared_ptr<Material> material;
    std::function<void(Material&)> beforeDraw;
    bool enabled;
  };
  PassId addPostRenderPass(std::shared_ptr<Material> material,
                           std::function<void(Material&)> beforeDraw = {});
  void removePostRenderPass(PassId id);
  void setPostRenderPassEnabled(PassId id, bool enabled);
  const std::vector<PostRenderPass>& postRenderPasses() const { return passes_; }
  bool hasEnabledPostRenderPass() const;

  static void Reflect(content::Fields<Camera>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void leftRenderList() override { list_ = nullptr; }

  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  Color clearColor_{0.56f, 0.80f, 0.94f, 1};
  int32_t cullingMask_ = -1;
  float depth_ = 0;
  bool fog_ = false;
  Color fogColor_{0.85f, 0.93f, 1, 1};
  float fogStart_ = 100;
  float fogEnd_ = 600;
  std::vector<PostRenderPass> passes_;
  PassId nextPassId_ = 1;
  render::RenderList* list_ = nullptr;  // while enabled in an engine that renders
};

}  // namespace engine
