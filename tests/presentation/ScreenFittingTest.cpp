/*
 * Runs two camera fitters in a real engine and compares the cameras with values worked out by
 * hand. The portrait fitter enlarges an orthographic camera so that narrow screens keep the
 * reference width, and it does so only during its first seconds. The perspective fitter blanks its
 * camera on waking, then on the next frame widens the view or steps back until the locators are
 * inside the usable screen, and restores the culling mask. The screen size has to be set before
 * the frame that fits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "presentation/PerspectiveCameraFitter.h"
#include "presentation/Portrait2DCameraSizeFitter.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class ScreenFittingTest : public ::testing::Test {
 protected:
  ScreenFittingTest() { engine_.scenes().createScene("Main"); }
  void screen(int width, int height) { engine_.render().screen().setSize(width, height); }

  engine::Engine engine_;
};

// --- Portrait2DCameraSizeFitter: reference 1080 x 1920, base size 10, camera starts at 7.

class PortraitFitterTest : public ScreenFittingTest {
 protected:
  // The starting size of 7 differs from the base size of 10, so a camera the fitter left alone can
  // be told from one it set to the base size.
  engine::Camera& start() {
    GameObject& go = GameObject::Create(engine_.context(), "Camera");
    engine::Camera& camera = go.addComponent<engine::Camera>();
    camera.setOrthographic(true);
    camera.setOrthographicSize(7);
    go.addComponent<Portrait2DCameraSizeFitter>().configure({1080, 1920}, &camera, 10);
    return camera;
  }
};

TEST_F(PortraitFitterTest, KeepsTheReferenceWidthOnNarrowerPortraitScreensOnly) {
  const struct {
    int width, height;
    float size;
  } cases[] = {
      {1080, 2340, 12.1875f},  // narrower than the reference: widened
      {1536, 2048, 10},        // wider: the base size
      {1080, 1920, 10},        // the reference itself
      {2340, 1080, 7},         // landscape: untouched
      {1000, 1000, 7},         // square counts as landscape
  };
  // The widened size is base size * reference aspect / screen aspect: 1080 / 2340 is 0.4615, and
  // 10 * 0.5625 / 0.4615 gives 12.1875. At 1536 / 2048 = 0.75 the screen is wider than 0.5625, so
  // the base size is enough.
  for (const auto& c : cases) {
    screen(c.width, c.height);
    engine::Camera& camera = start();
    engine_.runFrame();
    EXPECT_NEAR(camera.orthographicSize(), c.size, 1e-4) << c.width << "x" << c.height;
    EXPECT_NEAR(Portrait2DCameraSizeFitter::baseAspect(), 0.5625f, 1e-6);
    // The camera and its fitter go, with a frame run after the destroy call, before the next case
    // changes the screen; each case thus starts with a fresh fitter.
    GameObject::Destroy(&camera.gameObject());
    engine_.runFrame();
  }
}

TEST_F(PortraitFitterTest, IgnoresTinyAspectChangesAndEverythingAfterThreeSeconds) {
  screen(1080, 2340);
  engine::Camera& camera = start();
  engine_.runFrame();
  ASSERT_NEAR(camera.orthographicSize(), 12.1875f, 1e-4);

  screen(1081, 2340);  // aspect moves by 0.0004
  engine_.runFrame();
  EXPECT_NEAR(camera.orthographicSize(), 12.1875f, 1e-4);

  screen(1000, 2340);  // aspect moves by 0.034: fitted again
  engine_.runFrame();
  // About 13.16. A refit starts again from the base size, not from the 12.1875 of the previous
  // fit.
  const float fitted = 10 * 0.5625f / (1000 / 2340.0f);
  EXPECT_NEAR(camera.orthographicSize(), fitted, 1e-4);

  // With the three-second window over, going back to 1080 x 2340 must not bring 12.1875 back.
  engine_.runFrames(240);  // 4 s after start
  screen(1080, 2340);
  engine_.runFrames(2);
  EXPECT_NEAR(camera.orthographicSize(), fitted, 1e-4);
}

// --- PerspectiveCameraFitter: a 60-degree camera at the origin looking along +z.

class PerspectiveFitterTest : public ScreenFittingTest {
 protected:
  // The aspect is 0.5, so at 60 degrees the camera sees tan(30) = 0.577 units up and 0.289 units
  // sideways for each unit of depth. The expected values below rest on these two slopes.
  PerspectiveFitterTest() {
    screen(1000, 2000);
    camera_ = &GameObject::Create(engine_.context(), "DrawCamera").addComponent<engine::Camera>();
    camera_->setFieldOfView(60);
    camera_->setCullingMask(0x3F);
    sub_ = &GameObject::Create(engine_.context(), "SubCamera").addComponent<engine::Camera>();
  }
  // Wakes a fitter; it fits on the next frame.
  PerspectiveCameraFitter& wake(FitMethod method, std::vector<Vec3> points, float topOffset = 0) {
    // The object stays inactive while the component is added and configured, so that the fitter
    // wakes with its locators and cameras already set.
    GameObject& go = GameObject::Create(engine_.context(), "Fitter");
    go.setActive(false);
    PerspectiveCameraFitter::Settings settings;
    settings.fitMethod = method;
    for (const Vec3& p : points) {
      GameObject& locator = GameObject::Create(engine_.context(), "Locator");
      locator.transform().setPosition(p);
      settings.locators.push_back(&locator.transform());
    }
    settings.drawCamera = camera_;
    settings.subCameras = {sub_};
    settings.uiTopOffset = topOffset;
    auto& fitter = go.addComponent<PerspectiveCameraFitter>();
    fitter.configure(settings);
    go.setActive(true);
    return fitter;
  }

  engine::Camera* camera_ = nullptr;
  engine::Camera* sub_ = nullptr;
};

TEST_F(PerspectiveFitterTest, HidesEverythingUntilFittedAndLeavesAFittingCameraAlone) {
  // Both points fit at 60 degrees: the second has slopes of 0.2 sideways and 0.4 down, under the
  // limits of 0.289 and 0.577. The mask is read before a frame runs, while the camera is still
  // blanked.
  const PerspectiveCameraFitter& fitter = wake(FitMethod::FieldOfView, {{0, 0, 10}, {2, -4, 10}});
  EXPECT_EQ(camera_->cullingMask(), std::numeric_limits<int32_t>::min())
      << "the unknown layer \"Empty\" is index -1, so bit 31";
  engine_.runFrame();
  EXPECT_EQ(camera_->fieldOfView(), 60);
  EXPECT_EQ(camera_->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(camera_->cullingMask(), 0x3F);
  EXPECT_TRUE(fitter.LocatorsInside());
}

TEST_F(PerspectiveFitterTest, TheTopUIBandIsLeftOutOfTheUsableArea) {
  // 5 units up at 10 in front projects to about 1866 of 2000 pixels: inside without a band,
  // inside the 200-pixel band of 192 canvas units otherwise.
  const struct {
    float topOffset;
    float usableHeight;
    bool widened;
  } cases[] = {{0, 2000, false}, {192, 1800, true}};
  for (const auto& c : cases) {
    // The camera is shared by the cases, so the angle widened by one must not carry over into the
    // next.
    camera_->setFieldOfView(60);
    const PerspectiveCameraFitter& fitter = wake(FitMethod::FieldOfView, {{0, 5, 10}}, c.topOffset);
    engine_.runFrame();
    EXPECT_EQ(fitter.screenRect(), (engine::Rect{0, 0, 1000, c.usableHeight}));
    EXPECT_EQ(camera_->fieldOfView() > 60, c.widened) << c.topOffset;
    // With the band, the point has to drop below 1800 of 2000 pixels, which takes a half-angle
    // tangent above 0.5 / 0.8 = 0.625, or a field of view of about 64 degrees.
    EXPECT_LT(camera_->WorldToScreenPoint({0, 5, 10}).y, c.usableHeight);
  }
}

TEST_F(PerspectiveFitterTest, WidensTheFieldOfViewJustEnoughAndCopiesItToTheSubCameras) {
  const PerspectiveCameraFitter& fitter = wake(FitMethod::FieldOfView, {{0, 0, 10}, {8, 0, 10}});
  engine_.runFrame();
  const float fov = camera_->fieldOfView();
  // The locator's sideways slope is 8 / 10 = 0.8, so the tangent must pass 1.6, which is reached
  // near 116 degrees.
  EXPECT_GT(fov, 115.9);  // tan(fov / 2) * aspect 0.5 must pass 0.8
  EXPECT_TRUE(fitter.LocatorsInside());
  EXPECT_EQ(sub_->fieldOfView(), fov);
  EXPECT_EQ(camera_->transform().position(), Vec3(0, 0, 0));
  // Undoing a single step puts the locator outside again, which proves that the fitter stopped at
  // the first angle that fits.
  camera_->setFieldOfView(fov - PerspectiveCameraFitter::kStep);
  EXPECT_FALSE(fitter.LocatorsInside()) << "one step less would not fit";
}

TEST_F(PerspectiveFitterTest, StepsBackAlongItsDepthAxisJustEnoughAndCopiesTheLocalZ) {
  camera_->transform().setPosition({0, 0, 0});
  // The sub camera starts off-centre so that the copy can be seen to change its z alone and keep x
  // = 3 and y = 1.
  sub_->transform().setLocalPosition({3, 1, 0});
  const PerspectiveCameraFitter& fitter =
      wake(FitMethod::CameraPositionZ, {{0, 0, 10}, {8, 0, 10}});
  engine_.runFrame();
  const Vec3 p = camera_->transform().position();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // 8 / 0.289 is about 27.7 units of distance; the locator is at z = 10, so the camera has to pass
  // z = -17.7.
  EXPECT_LT(p.z, -17.7f);  // 8 / (10 - z) must drop below tan(30) * 0.5
  EXPECT_EQ(camera_->fieldOfView(), 60);
  EXPECT_TRUE(fitter.LocatorsInside());
  EXPECT_EQ(sub_->transform().localPosition(), Vec3(3, 1, p.z));
  EXPECT_EQ(camera_->cullingMask(), 0x3F);
  camera_->transform().setPosition({0, 0, p.z + PerspectiveCameraFitter::kStep});
  EXPECT_FALSE(fitter.LocatorsInside()) << "one step less would not fit";
}

TEST_F(PerspectiveFitterTest, AFitThatCanNeverSucceedStopsAtTheLimitAndStillRestoresTheMask) {
  const struct {
    FitMethod method;
    Vec3 locator;
    float startFov;
    float endFov;
    float endZ;
  } cases[] = {
      // Behind the camera: never in view, however wide.
      {FitMethod::FieldOfView, {0, 0, -10}, 60, 160, 0},      // 1000 steps of 0.1
      {FitMethod::FieldOfView, {0, 0, -10}, 150, 178.9f, 0},  // capped below 179 first
      // Far to the side: in view only some 680 units back, past the 100-unit limit.
      {FitMethod::CameraPositionZ, {200, 0, 10}, 60, 60, -100},
  };
  for (const auto& c : cases) {
    // Angle and position are both reset, since the cases share one camera and a failed fit leaves
    // it at its limit.
    camera_->setFieldOfView(c.startFov);
    camera_->transform().setPosition({0, 0, 0});
    engine::LogCapture log;
    wake(c.method, {c.locator});
    engine_.runFrame();
    EXPECT_NEAR(camera_->fieldOfView(), c.endFov, 0.05) << c.startFov;
    EXPECT_NEAR(camera_->transform().position().z, c.endZ, 0.01);
    // Holds for the capped case too: from 150 the steps end at 178.9, before the maximum is
    // reached.
    EXPECT_LT(camera_->fieldOfView(), PerspectiveCameraFitter::kMaxFieldOfView);
    EXPECT_EQ(camera_->cullingMask(), 0x3F);
    EXPECT_TRUE(log.contains("'Fitter'")) << "the warning names the object";
  }
}

}  // namespace
