/*
 * Tests dragging and picking through scripted pointer input and a real camera. World points are
 * projected to the screen, the pointer is placed there, and a frame is run so that the component
 * sees the change; the tests then read the box's position or ask for the pick directly. A pointer
 * change has no effect on the box until the next runFrame.
 */
#include "util/Draggable.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// A main camera 10 units above the ground looking straight down, and a box on the ground.
class DraggableTest : public ::testing::Test {
 protected:
  DraggableTest() {
    engine_.scenes().createScene("Main");
    GameObject& cameraObject = GameObject::Create(engine_.context(), "Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 10, 0});
    cameraObject.transform().setEulerAngles({90, 0, 0});
    camera_ = &cameraObject.addComponent<engine::Camera>();
    box_ = &GameObject::Create(engine_.context(), "Box");
    box_->transform().setPosition({0, 0.5f, 0});
    box_->addComponent<engine::MeshRenderer>(engine::Mesh::Builtin(engine_.resources(), "Box"),
                                             nullptr);
    box_->addComponent<Draggable>();
    engine_.runFrame();  // Start takes the camera
  }
  // Drops the depth, so every world point on the same camera ray gives the same pointer position.
  Vec2 onScreen(const Vec3& world) const {
    const Vec3 p = camera_->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  engine::input::ScriptedPointer& pointer() { return engine_.input().scripted(); }

  engine::Engine engine_;
  engine::Camera* camera_ = nullptr;
  GameObject* box_ = nullptr;
};

TEST_F(DraggableTest, ADragThatStartsOnTheObjectMovesItInXAndZOnly) {
  // The press is on the box's centre, so the grab has no offset and the box should land exactly on
  // each target.
  pointer().pressAt(onScreen({0, 0.5f, 0}));
  engine_.runFrame();
  // Same height as the box, so the ray through this pixel meets the box's own level at x 2, z -3.
  // A target at another height would project to a different place.
  const Vec3 target{2, 0.5f, -3};
  pointer().moveTo(onScreen(target));
  engine_.runFrame();
  const Vec3 p = box_->transform().position();
  EXPECT_NEAR(p.x, 2, 1e-3);
  EXPECT_NEAR(p.z, -3, 1e-3);
  // Compared exactly, while x and z have come through the projection and back and get a tolerance.
  EXPECT_EQ(p.y, 0.5f) << "the height is kept";

  // The drag follows the pointer off the object's old place until release.
  pointer().moveTo(onScreen({-1, 0.5f, 1}));
  engine_.runFrame();
  EXPECT_NEAR(box_->transform().position().x, -1, 1e-3);
  pointer().release();
  engine_.runFrame();
  pointer().moveTo(onScreen({4, 0.5f, 4}));
  engine_.runFrame();
  EXPECT_NEAR(box_->transform().position().x, -1, 1e-3) << "released: no more drag";
}

TEST_F(DraggableTest, APressBesideTheObjectDragsNothing) {
  pointer().pressAt(onScreen({3, 0.5f, 0}));  // the box is 1 across
  engine_.runFrame();
  // The held pointer now crosses the box: a drag may begin only with a press on the object, not by
  // sliding onto it.
  pointer().moveTo(onScreen({0, 0.5f, 0}));
  engine_.runFrame();
  EXPECT_EQ(box_->transform().position(), Vec3(0, 0.5f, 0));
  EXPECT_FALSE(box_->getComponent<Draggable>()->dragging());
}

TEST_F(DraggableTest, WithoutAMeshThePickIsASmallRadiusAroundItsPosition) {
  GameObject& marker = GameObject::Create(engine_.context(), "Marker");
  marker.transform().setPosition({-3, 0, 2});
  const Draggable& draggable = marker.addComponent<Draggable>();
  engine_.runFrame();
  const Vec2 centre = onScreen({-3, 0, 2});
  // The radius is measured on the screen, not in world units: one unit inside it hits, one unit
  // outside it misses.
  EXPECT_TRUE(draggable.IsUnderPointer(centre + Vec2(Draggable::kPickRadius - 1, 0)));
  EXPECT_FALSE(draggable.IsUnderPointer(centre + Vec2(Draggable::kPickRadius + 1, 0)));
}

TEST_F(DraggableTest, WithAColliderThePickIsTheColliderNearestThePointer) {
  // A collider wider than the mesh counts; another collider in front of it hides it.
  box_->addComponent<engine::BoxCollider>().setSize({4, 1, 4});
  GameObject& roof = GameObject::Create(engine_.context(), "Roof");
  roof.transform().setPosition({1.5f, 3, 0});
  roof.addComponent<engine::BoxCollider>().setSize({1, 1, 1});
  engine_.runFrame();
  const Draggable& draggable = *box_->getComponent<Draggable>();
  // The collider reaches from x -2 to 2, the mesh only from -0.5 to 0.5, so -1.5 can be hit
  // through the collider alone.
  EXPECT_TRUE(draggable.IsUnderPointer(onScreen({-1.5f, 0.5f, 0}))) << "outside the mesh";
  // The ray from the camera at height 10 to x 1.5 passes height 3 at about x 1.1, inside the
  // roof's span of 1 to 2, so the roof is met first.
  EXPECT_FALSE(draggable.IsUnderPointer(onScreen({1.5f, 0.5f, 0}))) << "under the roof";
  EXPECT_FALSE(draggable.IsUnderPointer(onScreen({3, 0.5f, 0})));
}

}  // namespace
