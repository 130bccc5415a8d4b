#pragma once
// A running engine with what the route drawer and the train need around them: a drawing
// surface (a static box tagged "SplineDrawer" on layer 9, its top at y = 0), and the route
// object with a linear spline, a mesh filter and a mesh generator whose channel 0 repeats
// a box, bound in a container as the scene binds them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineMesh.h"
#include "presentation/IGameCamera.h"
#include "tests/game/support/RouteFakes.h"

namespace route_test {

class RouteScene : public ::testing::Test {
 protected:
  static constexpr int kSurfaceLayer = 9;

  RouteScene() {
    railsketch::RegisterContentTypes();
    scene_ = &engine_.scenes().createScene("Game");
    engine::GameObject& ground = engine::GameObject::Create("Ground", scene_);
    ground.setTag("SplineDrawer");
    ground.setLayer(kSurfaceLayer);
    ground.transform().setPosition({0, -0.5f, 0});
    surface_ = &ground.addComponent<engine::BoxCollider>();
    surface_->setSize({400, 1, 400});

    const nlohmann::json route = {
        {"name", "Route"},
        {"components",
         {{{"type", "SplineComputer"}, {"splineType", "Linear"}, {"sampleRate", 4}},
          {{"type", "MeshFilter"}},
          {{"type", "SplineMesh"}, {"channels", {{{"mesh", "Box"}, {"count", 0}}}}}}}};
    engine::GameObject& routeObject =
        engine::content::SceneReader::BuildTree(route, "RouteScene", nullptr, scene_);
    spline_ = routeObject.getComponent<engine::spline::SplineComputer>();
    splineMesh_ = routeObject.getComponent<engine::spline::SplineMesh>();
    meshFilter_ = routeObject.getComponent<engine::MeshFilter>();

    container_.Bind<Game::IGameCamera>().FromInstance(&camera_);
    container_.Bind<engine::spline::SplineComputer>().FromInstance(spline_);
    container_.Bind<engine::spline::SplineMesh>().FromInstance(splineMesh_);
    container_.Bind<engine::MeshFilter>().FromInstance(meshFilter_);
    // Static colliders join the physics world on the next step.
    engine_.runFrame();
  }

  // Runs frames until at least `steps` more physics steps have run.
  void RunFixedSteps(int64_t steps) {
    const int64_t target = engine_.time().fixedStepCount() + steps;
    while (engine_.time().fixedStepCount() < target) engine_.runFrame();
  }

  engine::Engine engine_;
  engine::Scene* scene_ = nullptr;
  engine::BoxCollider* surface_ = nullptr;
  engine::spline::SplineComputer* spline_ = nullptr;
  engine::spline::SplineMesh* splineMesh_ = nullptr;
  engine::MeshFilter* meshFilter_ = nullptr;
  RouteCamera camera_;
  engine::di::Container container_;
};

}  // namespace route_test
