#pragma once
// Test doubles for the route drawer and the train: a camera whose pointer ray is set by the
// test, a station with given rail points and passenger places, and a passenger that records
// what gameplay asks of it and jumps with a real tween.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/IPeople.h"
#include "game/IStation.h"
#include "presentation/IGameCamera.h"

namespace route_test {

// Casts straight down from high above the point the "finger" is over.
class RouteCamera final : public Game::IGameCamera {
 public:
  void PlayShakeEffect() override {}
  void PlayCompleteEffect(const engine::Transform&, std::function<void()>) override {}
  void ResetTransform() override {}
  engine::Ray Ray() const override { return ray; }

  void AimAt(float x, float z) { ray = engine::Ray{{x, 100, z}, {0, -1, 0}}; }

  engine::Ray ray{{0, 100, 0}, {0, -1, 0}};
};

class RouteStation final : public Game::IStation {
 public:
  RouteStation(engine::Vec3 position, engine::Vec3 first, engine::Vec3 second)
      : position_(position), rails_(first, second) {}

  engine::Vec3 Angle() const override { return angle; }
  std::vector<Game::PeopleRef> Peoples() const override { return {}; }
  const std::vector<engine::Transform*>& PeopleLocators() const override { return locators; }
  std::pair<engine::Vec3, engine::Vec3> StationSplinePositions() const override { return rails_; }
  engine::Vec3 Position() const override { return position_; }
  engine::Transform* CameraLocator() const override { return nullptr; }
  void SetupPeople(int) override {}
  void ShowTutorialArrow() override {}
  void HideTutorialArrow() override {}

  engine::Vec3 angle{0, 0, 0};
  std::vector<engine::Transform*> locators;

 private:
  engine::Vec3 position_;
  std::pair<engine::Vec3, engine::Vec3> rails_;
};

// Records each call as text in a log shared by all passengers of a test.
class RoutePeople final : public engine::Component, public Game::IPeople {
 public:
  void Setup(std::string name, float jumpDuration, std::shared_ptr<std::vector<std::string>> log) {
    name_ = std::move(name);
    jumpDuration_ = jumpDuration;
    log_ = std::move(log);
  }

  void AvatarIndex(int32_t) override {}
  const std::string& Tag() const override { return gameObject().tag(); }
  void Tag(const std::string& tag) override { gameObject().setTag(tag); }
  engine::Vec3 Position() const override { return transform().position(); }
  void SetPositionAndRotation(const engine::Vec3& p, const engine::Quat& q) override {
    transform().setPositionAndRotation(p, q);
  }
  engine::tween::Tween GetOnAnimation(const engine::Vec3& target) override {
    record(fmt::format("jump ({}, {}, {})", target.x, target.y, target.z));
    return engine::tween::DOLocalJump(transform(), target, 10, 1, jumpDuration_);
  }
  void SlipAnimation() override { record("slip"); }
  void Show() override {
    record("show");
    gameObject().setActive(true);
  }
  void Hide() override {
    record("hide");
    gameObject().setActive(false);
  }
  void SetParent(engine::Transform* parent) override {
    record(parent ? "parent " + parent->gameObject().name() : "parent none");
    transform().setParent(parent, true);
  }
  void SetAngle(const engine::Vec3& d) override {
    record(fmt::format("angle ({}, {}, {})", d.x, d.y, d.z));
    transform().setEulerAngles(d);
  }
  void SetMotion(Game::MotionType) override { record("motion"); }
  void Destroy() override { engine::GameObject::Destroy(&gameObject()); }
  void ShowRingEffect() override {}
  void HideRingEffect() override {}
  void ResetToStage() override {}

 private:
  void record(const std::string& what) {
    if (log_) log_->push_back(name_ + ": " + what);
  }
  std::string name_;
  float jumpDuration_ = 0.5f;
  std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace route_test
