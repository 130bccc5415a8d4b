/*
 * Tweens one float and feeds it to a material drawn as a post-render pass on a camera. The pass is
 * added the first time the component is enabled, then only switched on and off, and removed on
 * destruction. FadeIn() runs the value from 1 to 0 and FadeOut() from 0 to 1; both go through
 * Fade(), which signals the subject it is given at the end.
 */
#include "presentation/FadeEffect.h"

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

void FadeEffect::Reflect(engine::content::Fields<FadeEffect>& f) {
  f.required("_camera", &FadeEffect::_camera)
      .custom(
          "_material", true,
          [](FadeEffect& fade, const engine::content::Json& j, engine::content::ReadContext& ctx) {
            fade._material = engine::content::ReadMaterial(j, ctx);
            if (!fade._material) ctx.fail("the fade needs a material");
          })
      .optional("_value", &FadeEffect::_value)
      .optional("_fadeInDuraion", &FadeEffect::_fadeInDuraion)
      .optional("_fadeOutDuraion", &FadeEffect::_fadeOutDuraion)
      .optional("_ease", &FadeEffect::_ease);
}

bool FadeEffect::IsSupported() const {
  // hasRender() is tested before render() is touched, so a run without a renderer answers false
  // here.
  if (!_material || !context().hasRender()) return false;
  const engine::render::Renderer& renderer = context().render().renderer();
  return renderer.supportsImageEffects() && renderer.isShaderSupported(_material->shader());
}

void FadeEffect::OnEnable() {
  engine::Camera* camera = _camera.get();
  if (!camera || !_material) {
    spdlog::error("FadeEffect on '{}': needs _camera and _material", gameObject().path());
    return;
  }
  // Zero means no pass yet. Later enables reuse the existing pass, as adding another would draw
  // the fade twice. `passCamera_` remembers which camera owns the id, since the id is only used
  // together with that camera.
  if (pass_ == 0) {
    pass_ = camera->addPostRenderPass(
        _material, [this](engine::Material& m) { m.SetFloat("_Value", _value); });
    passCamera_ = camera;
  } else if (engine::Camera* c = passCamera_.get()) {
    c->setPostRenderPassEnabled(pass_, true);
  }
}

void FadeEffect::Start() {
  if (IsSupported()) return;
  spdlog::info("FadeEffect on '{}': image effects are not supported; the fade only keeps time",
               gameObject().path());
  if (engine::Camera* camera = _camera.get()) camera->setEnabled(false);
  // Fades still work after this, because Fade() needs only the context's tweens and no per-frame
  // method of this component.
  setEnabled(false);
}

void FadeEffect::OnDisable() {
  if (engine::Camera* c = passCamera_.get(); c && pass_ != 0)
    c->setPostRenderPassEnabled(pass_, false);
}

void FadeEffect::OnDestroy() {
  // The pass calls back into this component: it must not outlive it.
  if (engine::Camera* c = passCamera_.get(); c && pass_ != 0) c->removePostRenderPass(pass_);
  pass_ = 0;
}

void FadeEffect::FadeIn() { Fade(1, 0, _fadeInDuraion, _fadeInSubject); }

void FadeEffect::FadeOut() { Fade(0, 1, _fadeOutDuraion, _fadeOutSubject); }

void FadeEffect::Fade(float from, float to, float duration,
                      engine::rx::Subject<engine::rx::Unit>& done) {
  // Must come before the tween is made, which takes its start from the getter. A FadeIn() called
  // while the value is 0 therefore jumps to 1 and runs down from there.
  _value = from;
  // Linked to this component, so the tween and its callback never outlive it.
  engine::tween::To(
      context().tweens(), [this] { return _value; }, [this](float v) { _value = v; }, to, duration)
      .SetTarget(this)
      .SetEase(_ease)
      .SetRecyclable(true)
      .OnComplete([&done] { done.OnNext(engine::rx::Unit{}); });
}
