// Ray casts: nearest hit first, triggers included, limited by distance and layer mask, and
// against colliders where their transforms are now, not where the last step left them.
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

class RaycastTest : public PhysicsFixture {
 protected:
  // Along +z from the origin: a solid wall on layer 0 at z 5, a trigger on layer 3 at z 10,
  // a solid wall on layer 31 at z 20; each 1 deep.
  RaycastTest() {
    box("Near", {0, 0, 5}, {4, 4, 1}, false, Body::None);
    box("Trigger", {0, 0, 10}, {4, 4, 1}, true, Body::None).setLayer(3);
    box("Far", {0, 0, 20}, {4, 4, 1}, false, Body::Kinematic).setLayer(31);
  }
  const Ray forward_{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(RaycastTest, NearestHitWithinDistanceAndMask) {
  struct Case {
    float maxDistance;
    int mask;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {100, -1, "Near", 4.5f},
      {4.4f, -1, nullptr, 0},
      {100, ~1, "Trigger", 9.5f},  // triggers are hit too
      {100, 1 << 31, "Far", 19.5f},
      {100, 2147483647 & ~(1 | 1 << 3), nullptr, 0},  // every layer but 0, 3 and 31
      {19.4f, 1 << 31, nullptr, 0},
      {100, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxDistance << " mask " << c.mask);
    RaycastHit hit;
    const bool any = Physics::Raycast(engine_.context(), forward_, hit, c.maxDistance, c.mask);
    ASSERT_EQ(any, c.hit != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3);
  }
}

TEST_F(RaycastTest, SeesCollidersWhereTheirTransformsAreNowAndIgnoresThoseOutOfTheWorld) {
  steps(1);
  GameObject* near = nullptr;
  for (GameObject* go : engine_.scenes().activeScene()->rootObjects())
    if (go->name() == "Near") near = go;
  ASSERT_NE(near, nullptr);
  near->transform().setPosition({0, 0, 7});  // no step in between
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(engine_.context(), forward_, hit, 100, -1));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3);

  near->transform().setLocalScale({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast(engine_.context(), forward_, hit, 100, -1));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3) << "the size follows the scale";

  near->getComponent<Collider>()->setEnabled(false);
  ASSERT_TRUE(Physics::Raycast(engine_.context(), forward_, hit, 100, -1));
  EXPECT_EQ(hit.collider->gameObject().name(), "Trigger");
  near->getComponent<Collider>()->setEnabled(true);
  near->setActive(false);
  ASSERT_TRUE(Physics::Raycast(engine_.context(), forward_, hit, 100, -1));
  EXPECT_EQ(hit.collider->gameObject().name(), "Trigger") << "an inactive object is out too";
}

}  // namespace
}  // namespace engine::physics::test
