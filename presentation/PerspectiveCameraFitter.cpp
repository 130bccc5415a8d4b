/*
 * Adjusts a camera once at start until a set of locators is on screen, either by widening its
 * field of view or by stepping it back, then passes the result to the sub cameras. Awake() narrows
 * the culling mask to a single layer and Start() restores it after fitting, so the scene is not
 * drawn with the unfitted view. Settings passed to configure() have to arrive before Awake(),
 * which already uses the camera.
 */
#include "presentation/PerspectiveCameraFitter.h"

#include <spdlog/spdlog.h>

#include "app/Constants/LayersConstant.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace {

// The mask with only the bit of `layer`, the index taken modulo 32 as a shift count is, so
// an unknown layer (-1) gives bit 31.
int32_t SingleLayerMask(int layer) {
  // In C++ the remainder of a negative number is negative, hence the added 32: -1 becomes 31,
  // while 35 becomes 3.
  const unsigned bit = static_cast<unsigned>(((layer % 32) + 32) % 32);
  return static_cast<int32_t>(1u << bit);
}

}  // namespace

void PerspectiveCameraFitter::configure(const Settings& settings) {
  _fitMethod = settings.fitMethod;
  _locators.assign(settings.locators.begin(), settings.locators.end());
  _drawCamera = settings.drawCamera;
  _subCameras.assign(settings.subCameras.begin(), settings.subCameras.end());
  _uiTopOffset = settings.uiTopOffset;
}

void PerspectiveCameraFitter::Awake() {
  engine::Camera* camera = _drawCamera.get();
  if (!camera) return;
  // Saved before it is overwritten; Start() has no other source for the authored mask.
  _layerMaskCache = camera->cullingMask();
  camera->setCullingMask(SingleLayerMask(LayersConstant::NameToLayer("Empty")));
}

void PerspectiveCameraFitter::Start() {
  engine::Camera* camera = _drawCamera.get();
  if (!camera) {
    spdlog::warn("PerspectiveCameraFitter on '{}': no _drawCamera to fit", gameObject().path());
    return;
  }
  const engine::Screen& screen = context().render().screen();
  const float w = static_cast<float>(screen.width());
  const float h = static_cast<float>(screen.height());
  // The offset is in canvas units and is scaled to pixels by its share of the canvas height. An
  // offset of a tenth of CanvasHeight on a screen 2000 pixels high leaves a usable height of 1800.
  _screenRect = {0, 0, w, h - (_uiTopOffset / CanvasHeight) * h};
  if (_fitMethod == FitMethod::CameraPositionZ)
    FitPositionZ(*camera);
  else
    FitFieldOfView(*camera);
  // Runs after either method, even one that gave up, so the camera gets its layers back in every
  // case.
  camera->setCullingMask(_layerMaskCache);
}

bool PerspectiveCameraFitter::LocatorsInside() const {
  const engine::Camera* camera = _drawCamera.get();
  if (!camera) return false;
  // Locators that are gone are skipped. With none left the answer is true, and the fit takes no
  // step.
  for (const auto& locator : _locators) {
    const engine::Transform* t = locator.get();
    if (!t) continue;
    const engine::Vec3 p = camera->WorldToScreenPoint(t->position());
    // Behind the camera the projection mirrors, and such a point is not in view.
    if (p.z <= 0 || !_screenRect.contains({p.x, p.y})) return false;
  }
  return true;
}

void PerspectiveCameraFitter::FitFieldOfView(engine::Camera& camera) {
  int steps = 0;
  while (!LocatorsInside()) {
    // The limit is tested before the step is taken, so widening never brings the angle to
    // kMaxFieldOfView. The step count bounds the loop for locators that no angle can show, such as
    // one behind the camera.
    if (steps == kMaxSteps || camera.fieldOfView() + kStep >= kMaxFieldOfView) {
      spdlog::warn(
          "PerspectiveCameraFitter on '{}': the locators are still off screen at a "
          "field of view of {:.1f} degrees; fitting stops there",
          gameObject().path(), camera.fieldOfView());
      break;
    }
    camera.setFieldOfView(camera.fieldOfView() + kStep);
    ++steps;
  }
  // The sub cameras get the final angle even if no step was needed or the fit stopped early, so
  // they match the main camera.
  for (const auto& sub : _subCameras)
    if (engine::Camera* c = sub.get()) c->setFieldOfView(camera.fieldOfView());
}

void PerspectiveCameraFitter::FitPositionZ(engine::Camera& camera) {
  engine::Transform& t = camera.transform();
  int steps = 0;
  while (!LocatorsInside()) {
    if (steps == kMaxSteps) {
      spdlog::warn(
          "PerspectiveCameraFitter on '{}': the locators are still off screen after "
          "stepping back {:.1f} units; fitting stops there",
          gameObject().path(), kStep * static_cast<float>(kMaxSteps));
      break;
    }
    // Back along the camera's own depth axis: points in front stay in front and draw in.
    t.setPosition(t.position() - t.forward() * kStep);
    ++steps;
  }
  // Only the local z is copied; each sub camera keeps its own local x and y.
  const float z = t.localPosition().z;
  for (const auto& sub : _subCameras) {
    engine::Camera* c = sub.get();
    if (!c) continue;
    engine::Vec3 local = c->transform().localPosition();
    local.z = z;
    c->transform().setLocalPosition(local);
  }
}
