#pragma once
// The game scene's orthographic camera as IGameCamera. The starting pose is captured once,
// when the component starts, and every ResetTransform() returns to that same pose and to
// the authored default size. The completion flight is one sequence of three tweens that
// start together: a move (`_move`: Duration, Delay, Ease), a turn that always lasts 1 s
// (`_rotation`: Delay, Ease; its Duration is ignored) and a zoom to `_zoom.Value`
// (`_zoom`: Value, Duration, Delay, Ease). It finishes when the longest of them ends.
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenAnimation.h"
#include "presentation/IGameCamera.h"
#include "presentation/TweenParam.h"

namespace Game {

class GameCamera final : public engine::Component, public IGameCamera {
 public:
  void PlayShakeEffect() override;
  void PlayCompleteEffect(const engine::Transform& locator,
                          std::function<void()> onComplete) override;
  void ResetTransform() override;
  engine::Ray Ray() const override;

  static void Reflect(engine::content::Fields<GameCamera>& f);

 protected:
  void Start() override;

 private:
  // The turn's length is fixed, whatever `_rotation.Duration` says.
  static constexpr float kTurnDuration = 1.0f;

  engine::Handle<engine::Camera> _camera;
  engine::Handle<engine::Transform> _cameraTransform;
  engine::Handle<engine::tween::TweenAnimation> _cameraShake;
  float _defaultCameraSize = 0;
  TweenParam _move;
  TweenParam _rotation;
  TweenParam _zoom;
  engine::Mat4 _defaultMatrix{1.0f};
};

}  // namespace Game
