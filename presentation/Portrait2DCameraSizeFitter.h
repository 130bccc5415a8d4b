#pragma once
// Widens an orthographic camera on portrait screens narrower than the design's reference
// screen, so the full reference width stays visible. For the first 3 seconds of real time
// after it starts, every frame: with a = width / height of the screen,
//   a >= 1 (landscape or square)       nothing changes;
//   a > reference aspect (wider)       the size is the base size;
//   otherwise                          the size is base * reference aspect / a, unless a
//                                      differs from the aspect last used by less than 0.001.
// After those 3 seconds it changes nothing; the per-frame check ends with its object.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/rx/Subscription.h"

class Portrait2DCameraSizeFitter final : public engine::Component {
 public:
  // How long after start the fitter keeps following the screen, in real seconds.
  static constexpr double kFitDuration = 3.0;
  static constexpr float kAspectTolerance = 0.001f;

  static void Reflect(engine::content::Fields<Portrait2DCameraSizeFitter>& f) {
    f.required("_baseScreenSize", &Portrait2DCameraSizeFitter::_baseScreenSize)
        .optional("_camera", &Portrait2DCameraSizeFitter::_camera)
        .required("_baseOrthographicSize", &Portrait2DCameraSizeFitter::_baseOrthographicSize);
  }

  void configure(engine::Vec2 baseScreenSize, engine::Camera* camera, float baseOrthographicSize) {
    _baseScreenSize = baseScreenSize;
    _camera = camera;
    _baseOrthographicSize = baseOrthographicSize;
  }
  static float baseAspect() { return _baseAspect; }

 protected:
  void Start() override;

 private:
  void Fit();

  engine::Vec2 _baseScreenSize{1080, 1920};
  engine::Handle<engine::Camera> _camera;
  float _baseOrthographicSize = 5;
  static float _baseAspect;
  float _lastAspect = 0;
  double startTime_ = 0;
  engine::rx::ScopedSubscription fitting_;
};
