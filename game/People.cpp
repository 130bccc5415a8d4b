/*
 * Carries one passenger figure through a stage play: its look, motions, jump, slip, highlight ring
 * and return to the starting place. The home scene is noted in Awake and the starting parent and
 * world pose by Start at the latest, so both are known before gameplay moves the figure. SetParent
 * uses the first to bring a detached passenger back to its own scene, and ResetToStage uses the
 * second to put it back where it stood. References such as the ring, body and animation player are
 * looked up at each use, because they may be empty.
 */
#include "game/People.h"

#include <cmath>
#include <numbers>

#include <spdlog/spdlog.h>

#include "app/Constants/TagsConstant.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "util/SceneObjectExtensions.h"

namespace Game {

void People::Reflect(engine::content::Fields<People>& f) {
  f.optional("_avatarIndex", &People::_avatarIndex)
      .required("_peoples", &People::_peoples)
      .optional("_jumpPower", &People::_jumpPower)
      .required("_jumpDuration", &People::_jumpDuration)
      .optional("_rigidbody", &People::_rigidbody)
      .optional("_powerFrom", &People::_powerFrom)
      .optional("_power", &People::_power)
      .required("_animationPlayer", &People::_animationPlayer)
      .optional("_ringEffect", &People::_ringEffect)
      .required("_idle", &People::_idle)
      .required("_walk", &People::_walk)
      .required("_dance", &People::_dance);
}

void People::OnValidate() { UpdateAvatar(); }

void People::Awake() { homeScene_ = gameObject().scene(); }

void People::Start() {
  // A place recorded earlier is kept, so Start cannot overwrite it with a later pose.
  if (!_mement) RecordMemento();
}

void People::RecordMemento() {
  const engine::Transform& t = transform();
  _mement = Memento{t.parent(), t.position(), t.rotation()};
}

void People::Update() {
  // The ring breathes while it is shown, so a waiting passenger catches the eye.
  engine::GameObject* ring = _ringEffect.get();
  if (!ring || !ring->activeInHierarchy()) return;
  engine::Transform& t = ring->transform();
  // The unpulsed scale is captured once. Multiplying the current scale instead would compound the
  // growth frame after frame.
  if (!ringScale_) ringScale_ = t.localScale();
  const double phase = context().time().time() / kRingPulsePeriod * 2.0 * std::numbers::pi;
  // Maps the sine from -1..1 to 0..1, so the ring swells but does not shrink below its own size:
  // the factor is 1 at the sine's low point and 1 + kRingPulseAmount at its peak.
  const float grow = 1.0f + kRingPulseAmount * 0.5f * (1.0f + static_cast<float>(std::sin(phase)));
  t.setLocalScale(*ringScale_ * grow);
}

void People::AvatarIndex(int32_t index) {
  _avatarIndex = index;
  UpdateAvatar();
}

void People::UpdateAvatar() {
  // With three looks, index 2 shows the last one, while -1 or 3 hides them all. Both sides are
  // compared as signed 64-bit values so that a negative index matches nothing.
  for (size_t k = 0; k < _peoples.size(); ++k)
    if (engine::GameObject* look = _peoples[k].get())
      look->setActive(static_cast<int64_t>(k) == static_cast<int64_t>(_avatarIndex));
}

const std::string& People::Tag() const { return gameObject().tag(); }

void People::Tag(const std::string& tag) { gameObject().setTag(tag); }

engine::Vec3 People::Position() const { return transform().position(); }

void People::SetPositionAndRotation(const engine::Vec3& position, const engine::Quat& rotation) {
  transform().setPositionAndRotation(position, rotation);
}

engine::tween::Tween People::GetOnAnimation(const engine::Vec3& target) {
  // The random extra varies the length from call to call, so jumps joined into one sequence need
  // not land together.
  const float duration = _jumpDuration + 0.2f * context().random().value();
  return engine::tween::DOLocalJump(transform(), target, _jumpPower, 1, duration);
}

void People::SlipAnimation() {
  engine::Rigidbody* body = _rigidbody.get();
  if (!body) {
    spdlog::error("People '{}': no rigid body to slip with", gameObject().path());
    return;
  }
  // A kinematic body ignores forces, so this has to come before the impulse.
  body->setIsKinematic(false);
  body->setUseGravity(true);
  _power = transform().rotation() * _power;
  body->AddForceAtPosition(_power, _powerFrom, engine::ForceMode::Impulse);
}

void People::Show() { gameObject().setActive(true); }

void People::Hide() { gameObject().setActive(false); }

void People::SetParent(engine::Transform* parent) {
  transform().setParent(parent, true);
  if (parent) return;
  // Detached from a train car of another scene: back to the root of our own stage scene,
  // so that the passenger still unloads with it.
  engine::Scene* home = homeScene_.get();
  if (home && home->isLoaded() && gameObject().scene() != home)
    context().scenes().moveToScene(gameObject(), *home);
}

void People::SetAngle(const engine::Vec3& degrees) {
  transform().setRotation(engine::EulerDegrees(degrees));
}

// None leaves the current motion playing. In the switch, a return means the motion was handled,
// while a break means its clip is missing and leads to the error at the end.
void People::SetMotion(MotionType motion) {
  if (motion == MotionType::None) return;
  engine::anim::AnimationPlayer* player = _animationPlayer.get();
  if (!player) {
    spdlog::error("People '{}': no animation player", gameObject().path());
    return;
  }
  engine::Random& random = context().random();
  switch (motion) {
    case MotionType::Dance: {
      if (!_dance) break;
      engine::anim::AnimationState& state = player->Play(_dance);
      // A random starting point keeps a crowd from dancing in step.
      state.setTime(random.range(0.0f, _dance->length()));
      return;
    }
    case MotionType::Walk: {
      if (!_walk) break;
      const float fade = random.range(0.0f, _walk->length());
      engine::anim::AnimationState& state =
          player->Play(_walk, fade, engine::anim::FadeMode::FixedSpeed);
      state.setTime(random.range(0.0f, _walk->length()));
      return;
    }
    case MotionType::Idle:
      if (!_idle) break;
      player->Play(_idle, 0.0f, engine::anim::FadeMode::FixedSpeed);
      return;
    case MotionType::None:
      return;
  }
  spdlog::error("People '{}': no clip for motion {}", gameObject().path(),
                static_cast<int>(motion));
}

void People::Destroy() { engine::GameObject::Destroy(&gameObject()); }

void People::ShowRingEffect() {
  if (engine::GameObject* ring = _ringEffect.get()) SceneObjectExtensions::Show(*ring);
}

void People::HideRingEffect() {
  if (engine::GameObject* ring = _ringEffect.get()) SceneObjectExtensions::Hide(*ring);
}

void People::ResetToStage() {
  Tag(std::string(TagsConstant::People));
  if (_mement) {
    // The parent comes first and the world pose after it, so the pose holds whatever the parent's
    // transform is now. If the recorded parent is gone, this is null and the passenger goes to the
    // root of its home scene, if that is still loaded.
    SetParent(_mement->Parent.get());
    SetPositionAndRotation(_mement->Position, _mement->Rotation);
  } else {
    spdlog::warn("People '{}': reset before its place was recorded", gameObject().path());
  }
  SetMotion(MotionType::Idle);
  Show();
}

}  // namespace Game
