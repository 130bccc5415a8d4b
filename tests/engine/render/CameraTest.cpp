// Camera maths (no GL needed): screen rays and world-to-screen points agree with each other
// for both projections and any pose, and the render list finds the enabled main camera.
#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Runs on an engine built with default options and draws no frame: the tests ask cameras and the
// render list for answers directly, and count on a starting screen of 540 by 960.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_.scenes().createScene("Test"); }

  // Each call adds another untagged camera on an object of its own, owned by the engine. Both the
  // orthographic size and the field of view are set, so either projection is ready to use, and the
  // far plane of 2000 lies well beyond the deepest test offset, 300.
  Camera& camera(bool orthographic, const Vec3& position, const Vec3& euler) {
    GameObject& go = GameObject::Create(engine_.context(), "Camera");
    go.transform().setPosition(position);
    go.transform().setLocalEulerAngles(euler);
    Camera& c = go.addComponent<Camera>();
    c.setOrthographic(orthographic);
    c.setOrthographicSize(80);
    c.setFieldOfView(40);
    c.setFarClipPlane(2000);
    return c;
  }

  // Takes away the part of v that runs along the ray and measures what is left, which is right
  // only for a unit direction. With origin 0, direction (0, 0, 1) and p (3, 4, 10), the remainder
  // is (3, 4, 0), so 5. Points behind the origin count too, as the line is endless.
  static float DistanceToRay(const Ray& ray, const Vec3& p) {
    const Vec3 v = p - ray.origin;
    return glm::length(v - ray.direction * glm::dot(v, ray.direction));
  }

  Engine engine_;
};

TEST_F(CameraTest, ScreenRaysAndWorldToScreenPointsAgreeForBothProjections) {
  struct Case {
    const char* name;
    bool orthographic;
    Vec3 position, euler;
  } cases[] = {
      {"orthographic pitched down like the game camera", true, {0, 120, -90}, {50, 0, 0}},
      {"orthographic turned and rolled", true, {10, 30, 5}, {20, 135, 10}},
      {"perspective pitched down", false, {0, 60, -80}, {35, 0, 0}},
      {"perspective turned and rolled", false, {-5, 12, 40}, {10, 250, -15}},
  };
  // In front of the camera: (right, up, forward) offsets in its own axes.
  const Vec3 offsets[] = {{0, 0, 50}, {30, -20, 120}, {-25, 15, 300}, {5, 4, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera& cam = camera(c.orthographic, c.position, c.euler);
    const Vec3 forward = cam.transform().forward();
    for (const Vec3& o : offsets) {
      // Built from the camera's own axes, so o.z is exactly the depth along forward that screen.z
      // must return, in world units.
      const Vec3 world =
          c.position + cam.transform().right() * o.x + cam.transform().up() * o.y + forward * o.z;
      const Vec3 screen = cam.WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, o.z, 1e-3f);
      const Vec3 back = cam.ScreenToWorldPoint(screen);
      // The tolerance grows with distance because float error does: 50 units straight ahead allows
      // 0.002 * 51, about 0.1.
      EXPECT_NEAR(glm::distance(back, world), 0.0f, 2e-3f * (1 + glm::length(world - c.position)));
      const Ray ray = cam.ScreenPointToRay(Vec2(screen));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      EXPECT_LT(DistanceToRay(ray, world), 2e-3f * (1 + glm::length(world - c.position)));
      EXPECT_NEAR(glm::dot(ray.origin - c.position, forward), cam.nearClipPlane(), 1e-3f)
          << "rays start on the near plane";
      if (c.orthographic) {
        EXPECT_GT(glm::dot(ray.direction, forward), 0.99999f)
            << "orthographic rays run along the view";
      } else {
        EXPECT_LT(DistanceToRay(ray, c.position), 1e-3f) << "perspective rays come from the eye";
      }
    }
    // Straight ahead is the middle of the screen.
    const Vec3 ahead = cam.WorldToScreenPoint(c.position + forward * 50.0f);
    EXPECT_NEAR(ahead.x, 270, 1e-2f);
    EXPECT_NEAR(ahead.y, 480, 1e-2f);
    EXPECT_NEAR(ahead.z, 50, 1e-3f);
    // Ends this case's camera before the next is made; cam must not be used after this.
    GameObject::DestroyImmediate(&cam.gameObject());
  }
}

TEST_F(CameraTest, ScreenRightIsPlusXAndUpIsPlusYAndTheViewFollowsTheScreenAspect) {
  Camera& cam = camera(true, {0, 0, -10}, {0, 0, 0});
  // The size is half the view's height, so y = 10 lands on the top edge, and the right edge is at
  // 10 * 540 / 960 = 5.625.
  cam.setOrthographicSize(10);
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 10, 0}).y, 960, 1e-2f);
  EXPECT_NEAR(cam.WorldToScreenPoint({10 * 540.0f / 960.0f, 0, 0}).x, 540, 1e-2f);
  // A taller phone sees the same height and less width.
  engine_.render().screen().setSize(1080, 2340);
  // The camera itself was not touched after the resize, so it must take the new aspect from the
  // screen; the right edge moves in to about 4.6.
  EXPECT_NEAR(cam.WorldToScreenPoint({0, 10, 0}).y, 2340, 1e-2f);
  EXPECT_NEAR(cam.WorldToScreenPoint({10 * 1080.0f / 2340.0f, 0, 0}).x, 1080, 1e-2f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  // One reference serves the whole test, so each change below must show through it without a frame
  // being run.
  const render::RenderList& list = engine_.render().list();
  EXPECT_EQ(list.mainCamera(), nullptr);
  Camera& other = camera(true, {}, {});
  EXPECT_EQ(list.mainCamera(), nullptr) << "untagged cameras are not main";
  Camera& first = camera(true, {}, {});
  first.gameObject().setTag("MainCamera");
  Camera& second = camera(true, {}, {});
  second.gameObject().setTag("MainCamera");
  EXPECT_EQ(list.mainCamera(), &first);
  first.setEnabled(false);
  EXPECT_EQ(list.mainCamera(), &second);
  // Switching off the object has to count just like disabling the component did for the first
  // camera.
  second.gameObject().setActive(false);
  EXPECT_EQ(list.mainCamera(), nullptr);
  EXPECT_EQ(list.cameras(), (std::vector<Camera*>{&other}));
  first.setEnabled(true);
  EXPECT_EQ(list.cameras(), (std::vector<Camera*>{&other, &first})) << "in enable order";
  GameObject::DestroyImmediate(&other.gameObject());
  EXPECT_EQ(list.cameras(), (std::vector<Camera*>{&first})) << "a destroyed camera leaves";
}

}  // namespace
}  // namespace engine
