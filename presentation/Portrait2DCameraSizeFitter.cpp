/*
 * Matches an orthographic camera's size to the screen's aspect by polling, so a resize shortly
 * after start is still picked up. Start finds the camera, checks the reference size and subscribes
 * Fit to a time-limited frame stream; if either check fails, no subscription is made and the size
 * is left alone.
 */
#include "presentation/Portrait2DCameraSizeFitter.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/rx/FrameStreams.h"

float Portrait2DCameraSizeFitter::_baseAspect = 0;

void Portrait2DCameraSizeFitter::Start() {
  if (!_camera) _camera = gameObject().getComponent<engine::Camera>();
  if (!_camera) {
    spdlog::warn("Portrait2DCameraSizeFitter on '{}': no camera to fit", gameObject().path());
    return;
  }
  // Fit divides by y and then by the resulting aspect, so a zero in either component would give an
  // infinite or undefined size.
  if (_baseScreenSize.x <= 0 || _baseScreenSize.y <= 0) {
    spdlog::warn(
        "Portrait2DCameraSizeFitter on '{}': _baseScreenSize must be positive, is "
        "({}, {})",
        gameObject().path(), _baseScreenSize.x, _baseScreenSize.y);
    return;
  }
  startTime_ = context().time().realtimeSinceStartup();
  // Held by the component, so it ends with the object (which destroys its components) and
  // never outlives this fitter.
  fitting_ =
      engine::rx::EveryUpdate(context())
          .Where([this](int64_t) {
            return context().time().realtimeSinceStartup() - startTime_ < kFitDuration;
          })
          .Subscribe([this](int64_t) { Fit(); });
}

void Portrait2DCameraSizeFitter::Fit() {
  engine::Camera* camera = _camera.get();
  if (!camera) return;
  _baseAspect = _baseScreenSize.x / _baseScreenSize.y;
  const engine::Screen& screen = context().render().screen();
  const float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
  if (aspect >= 1) return;
  if (aspect > _baseAspect) {
    camera->setOrthographicSize(_baseOrthographicSize);
    return;
  }
  // The last aspect starts at 0, so the first narrow screen gets past this check; later frames
  // with an unchanged aspect stop here.
  if (std::abs(aspect - _lastAspect) < kAspectTolerance) return;
  _lastAspect = aspect;
  // With a 1080 x 1920 reference (0.5625), base size 5 and a 1080 x 2160 screen (0.5), the size
  // becomes 5 / (0.5 / 0.5625) = 5.625.
  camera->setOrthographicSize(_baseOrthographicSize * (1 / (aspect / _baseAspect)));
}
