#pragma once
// One passenger figure as a scene component (the IPeople of gameplay). Guarantees: exactly
// the look variant of the current avatar index is active (none for an index out of range),
// after every change of the index and after authoring; the place and pose to return to are
// recorded once, when the passenger first becomes live, before its first update; a
// passenger detached from every parent goes back to the root of the scene it started in,
// so it stays part of its stage. Motions go through the animation player: Dance at once,
// Walk and Idle by the player's fixed-speed fades, with random times from the run's seeded
// source. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/IPeople.h"

namespace Game {

class People final : public engine::Component, public IPeople {
 public:
  // Where the passenger stood when it first became live: its parent (none: the scene
  // root) and its world pose.
  struct Memento {
    engine::Handle<engine::Transform> Parent;
    engine::Vec3 Position{0, 0, 0};
    engine::Quat Rotation{1, 0, 0, 0};
  };

  void AvatarIndex(int32_t index) override;
  int32_t AvatarIndex() const { return _avatarIndex; }
  const std::string& Tag() const override;
  void Tag(const std::string& tag) override;
  engine::Vec3 Position() const override;
  void SetPositionAndRotation(const engine::Vec3& position, const engine::Quat& rotation) override;
  engine::tween::Tween GetOnAnimation(const engine::Vec3& target) override;
  void SlipAnimation() override;
  void Show() override;
  void Hide() override;
  void SetParent(engine::Transform* parent) override;
  void SetAngle(const engine::Vec3& degrees) override;
  void SetMotion(MotionType motion) override;
  void Destroy() override;
  void ShowRingEffect() override;
  void HideRingEffect() override;
  void ResetToStage() override;

  // Empty until the passenger has first been live.
  const std::optional<Memento>& Mement() const { return _mement; }
  // Extras for tests and tools.
  size_t LookCount() const { return _peoples.size(); }
  engine::Vec3 Power() const { return _power; }
  float JumpDuration() const { return _jumpDuration; }
  float JumpPower() const { return _jumpPower; }

  void OnValidate() override;
  static void Reflect(engine::content::Fields<People>& f);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void UpdateAvatar();
  void RecordMemento();

  // One pulse of the ring highlight, seconds, and how much it grows at its peak.
  static constexpr double kRingPulsePeriod = 0.8;
  static constexpr float kRingPulseAmount = 0.12f;

  int32_t _avatarIndex = 0;
  std::vector<engine::Handle<engine::GameObject>> _peoples;
  float _jumpPower = 10;
  float _jumpDuration = 0.5f;
  engine::Handle<engine::Rigidbody> _rigidbody;
  engine::Vec3 _powerFrom{0, 10, 0};
  engine::Vec3 _power{5, 0, 0};
  engine::Handle<engine::anim::AnimationPlayer> _animationPlayer;
  engine::Handle<engine::GameObject> _ringEffect;
  std::shared_ptr<engine::anim::AnimationClip> _idle;
  std::shared_ptr<engine::anim::AnimationClip> _walk;
  std::shared_ptr<engine::anim::AnimationClip> _dance;
  std::optional<Memento> _mement;

  engine::Handle<engine::Scene> homeScene_;
  std::optional<engine::Vec3> ringScale_;
};

}  // namespace Game
