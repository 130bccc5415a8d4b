#pragma once
// A train car assembled as the game scene authors one: tagged "Train", a distance-mode
// spline positioner, a kinematic, frozen rigid body without gravity, a trigger box the
// size of the body, and a get-on point child 3 units up.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplinePositioner.h"
#include "game/Train.h"

namespace route_test {

inline Game::Train& MakeCar(engine::Scene& scene, const std::string& name) {
  engine::GameObject& car = engine::GameObject::Create(name, &scene);
  car.setTag("Train");
  auto& positioner = car.addComponent<engine::spline::SplinePositioner>();
  positioner.setMode(engine::spline::SplinePositioner::Mode::Distance);
  auto& body = car.addComponent<engine::Rigidbody>();
  body.setIsKinematic(true);
  body.setUseGravity(false);
  body.setConstraints(engine::RigidbodyConstraints::FreezeAll);
  auto& box = car.addComponent<engine::BoxCollider>();
  box.setSize({4, 3, 8});
  box.setCenter({0, 1.5f, 0});
  box.setIsTrigger(true);
  engine::GameObject& getOn = engine::GameObject::Create("GetOn", car.transform());
  getOn.transform().setLocalPosition({0, 3, 0});
  auto& train = car.addComponent<Game::Train>();
  train.SetParts(&positioner, &getOn.transform(), &body, &box);
  return train;
}

}  // namespace route_test
