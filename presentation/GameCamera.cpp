/*
 * Drives the game camera: a shake, a flight to a locator's pose, a reset and the pointer ray.
 * Start() stores the pose as a matrix and ResetTransform() takes it apart again, so a reset before
 * Start() would go to the identity pose. The flight and the reset write the same transform and
 * orthographic size.
 */
#include "presentation/GameCamera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace Game {

void GameCamera::Reflect(engine::content::Fields<GameCamera>& f) {
  f.required("_camera", &GameCamera::_camera)
      .required("_cameraTransform", &GameCamera::_cameraTransform)
      .optional("_cameraShake", &GameCamera::_cameraShake)
      .required("_defaultCameraSize", &GameCamera::_defaultCameraSize)
      .optional("_move", &GameCamera::_move)
      .optional("_rotation", &GameCamera::_rotation)
      .optional("_zoom", &GameCamera::_zoom);
}

void GameCamera::Start() {
  const engine::Transform* t = _cameraTransform.get();
  if (!t) {
    spdlog::error("GameCamera on '{}': _cameraTransform is not set", gameObject().path());
    return;
  }
  // Scale is left out on purpose: only the pose is restored.
  _defaultMatrix =
      glm::translate(engine::Mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
}

void GameCamera::PlayShakeEffect() {
  if (engine::tween::TweenAnimation* shake = _cameraShake.get()) shake->Restart();
}

void GameCamera::PlayCompleteEffect(const engine::Transform& locator,
                                    std::function<void()> onComplete) {
  namespace tw = engine::tween;
  engine::Transform* t = _cameraTransform.get();
  engine::Camera* camera = _camera.get();
  if (!t || !camera) {
    spdlog::error("GameCamera on '{}': no camera to fly", gameObject().path());
    return;
  }
  // Read once: a locator that moves later does not move the target.
  const engine::Vec3 position = locator.position();
  const engine::Quat rotation = locator.rotation();

  tw::Sequence flight = tw::Sequence::Create(context().tweens());
  // Joined tweens share one start and each adds its own delay. If the move has a delay of 0.5 s
  // and lasts 1.5 s, and the turn has a delay of 0.2 s, they end at 2.0 s and 1.2 s; with a
  // shorter zoom, `onComplete` runs at 2.0 s.
  flight.Join(
      tw::DOMove(*t, position, _move.Duration, false).SetEase(_move.Ease).SetDelay(_move.Delay));
  flight.Join(tw::DORotateQuaternion(*t, rotation, kTurnDuration)
                  .SetEase(_rotation.Ease)
                  .SetDelay(_rotation.Delay));
  // The zoom works on the camera's orthographic size and not its transform, so it needs getter and
  // setter callbacks. Its target is the camera those callbacks point to.
  flight.Join(tw::To(
                  context().tweens(), [camera] { return camera->orthographicSize(); },
                  [camera](float size) { camera->setOrthographicSize(size); }, _zoom.Value,
                  _zoom.Duration)
                  .SetTarget(camera)
                  .SetEase(_zoom.Ease)
                  .SetDelay(_zoom.Delay));
  flight.SetTarget(this);
  // An empty function is not registered, since calling one would throw.
  if (onComplete) flight.OnComplete(std::move(onComplete));
}

void GameCamera::ResetTransform() {
  engine::Transform* t = _cameraTransform.get();
  if (t) {
    // GLM matrices are stored by column and the fourth holds the translation: a start at (1, 10,
    // -5) gives (1, 10, -5, 1), and the conversion drops the last number.
    const engine::Vec3 position(_defaultMatrix[3]);
    // quat_cast expects a pure rotation in the upper 3x3 part, which holds because Start() left
    // the scale out.
    const engine::Quat rotation = glm::quat_cast(engine::Mat4(_defaultMatrix));
    t->setPositionAndRotation(position, rotation);
  }
  if (engine::Camera* camera = _camera.get()) camera->setOrthographicSize(_defaultCameraSize);
}

engine::Ray GameCamera::Ray() const {
  const engine::Camera* camera = _camera.get();
  // Without a camera the caller gets a default-constructed ray, with no error logged.
  if (!camera) return {};
  return camera->ScreenPointToRay(context().input().mousePosition());
}

}  // namespace Game
