#pragma once
// A full-screen fade on the camera whose image it covers, for swapping stage scenes out of
// sight. The fade amount `_value` (0: image unchanged, 1: fully covered) goes to the
// material's float "_Value" right before the camera's post-render pass draws, every frame
// the component is enabled.
//
// FadeOut()/FadeIn() set `_value` to its start at once and tween it over the authored
// duration in scaled time; the end of each fade is reported on its stream on a later frame
// than the call (even with a duration of 0). The streams do not replay. A new fade does not
// stop a running one. Where image effects are not supported (headless runs) the component
// disables the camera and itself when it starts: nothing is drawn, but fades keep their
// timing and still report their ends.
#include <memory>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/tween/Ease.h"

class FadeEffect final : public engine::Component {
 public:
  float FadeInDuraion() const { return _fadeInDuraion; }
  float FadeOutDuraion() const { return _fadeOutDuraion; }
  float value() const { return _value; }

  // True when this run can draw full-screen image effects with `_material`'s shader.
  bool IsSupported() const;

  void FadeIn();
  void FadeOut();
  engine::rx::Observable<engine::rx::Unit> OnFadeInCompleteAsObservable() const {
    return _fadeInSubject.AsObservable();
  }
  engine::rx::Observable<engine::rx::Unit> OnFadeOutCompleteAsObservable() const {
    return _fadeOutSubject.AsObservable();
  }

  static void Reflect(engine::content::Fields<FadeEffect>& f);

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Fade(float from, float to, float duration, engine::rx::Subject<engine::rx::Unit>& done);

  engine::Handle<engine::Camera> _camera;
  std::shared_ptr<engine::Material> _material;
  float _value = 0;
  float _fadeInDuraion = 0;
  float _fadeOutDuraion = 0;
  engine::tween::Ease _ease = engine::tween::Ease::Unset;
  engine::rx::Subject<engine::rx::Unit> _fadeInSubject;
  engine::rx::Subject<engine::rx::Unit> _fadeOutSubject;

  // The pass on `_camera`; 0 until it is added. `passCamera_` is where it was added.
  engine::Camera::PassId pass_ = 0;
  engine::Handle<engine::Camera> passCamera_;
};
