/*
 * Runs the game camera's flight, reset, shake and pointer ray on an engine stepped frame by frame
 * at 1/60 s. The fixture builds the camera from scene JSON, places a locator to fly to and runs
 * one frame so that the starting pose is captured before a test moves anything. Tests then turn
 * durations into frame counts and compare the resulting pose, lens size and shake state. The scene
 * text holds values that differ on purpose, so that mixing them up changes a result.
 */
#include "presentation/GameCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/content/SceneReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor of 2: a quarter turn gives about 0.7071, whose arc cosine is 45 degrees, doubled to 90.
// The absolute value treats q and -q as equal, and the cap at 1 keeps rounding from pushing acos
// out of its domain into NaN.
float AngleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// Compares each axis by itself, so a failure names the coordinate that is off.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The game scene's camera as a scene authors it. The turn's authored Duration (3) must be
// ignored, and the default size (7) differs from the camera's starting size (5), so a reset
// that restored the wrong one shows.
constexpr const char* kCameraObject = R"({
  "name": "Main Camera", "id": "cam", "position": [0, 20, -10], "rotation": [60, 10, 0],
  "components": [
    {"type": "Camera", "orthographic": true, "orthographicSize": 5},
    {"type": "TweenAnimation", "duration": 0.5, "strength": [1, 1, 0], "vibrato": 20},
    {"type": "GameCamera", "_camera": "cam", "_cameraTransform": "cam", "_cameraShake": "cam",
     "_defaultCameraSize": 7,
     "_move": {"Duration": 0.5, "Delay": 0, "Ease": "InOutSine"},
     "_rotation": {"Duration": 3, "Delay": 0, "Ease": "OutCubic"},
     "_zoom": {"Value": 4, "Duration": 0.8, "Delay": 0.2, "Ease": "Linear"}}
  ]})";

class GameCameraTest : public ::testing::Test {
 protected:
  GameCameraTest() {
    railsketch::RegisterContentTypes();
    engine_.scenes().createScene("Game");
    object_ = &engine::content::SceneReader::BuildTree(engine::content::Json::parse(kCameraObject),
                                                       "Game.json", nullptr,
                                                       engine_.scenes().activeScene());
    camera_ = object_->getComponent<Game::GameCamera>();
    lens_ = object_->getComponent<engine::Camera>();
    shake_ = object_->getComponent<engine::tween::TweenAnimation>();
    locator_ = &GameObject::Create(engine_.context(), "CameraLocator");
    // Position and rotation both differ from the camera's own, so a flight that skipped either
    // would be noticed.
    locator_->transform().setPositionAndRotation({3, 8, 12}, engine::EulerDegrees({45, -30, 0}));
    engine_.runFrame();  // the camera starts and captures its pose
    startPosition_ = object_->transform().position();
    startRotation_ = object_->transform().rotation();
  }
  int64_t frame() { return engine_.time().frameCount(); }

  engine::Engine engine_;
  GameObject* object_ = nullptr;
  Game::GameCamera* camera_ = nullptr;
  engine::Camera* lens_ = nullptr;
  engine::tween::TweenAnimation* shake_ = nullptr;
  GameObject* locator_ = nullptr;
  Vec3 startPosition_;
  Quat startRotation_;
};

// The zoom waits 0.2 s and runs 0.8 s, so it ends at 1.0 s, which is 60 frames. The move is over
// after 0.5 s, and the turn must end with the zoom in spite of its authored 3 s.
TEST_F(GameCameraTest, FlightEndsAfterExactlyOneSecondAtTheLocatorPoseReadAtTheCall) {
  ASSERT_NE(camera_, nullptr);
  const Vec3 target = locator_->transform().position();
  const Quat turn = locator_->transform().rotation();
  int calls = 0;
  int64_t completedAt = -1;
  const int64_t calledAt = frame();
  Game::IGameCamera& api = *camera_;
  api.PlayCompleteEffect(locator_->transform(), [&] {
    ++calls;
    completedAt = frame();
  });
  // Moving the locator after the call must not change where the camera goes.
  locator_->transform().setPositionAndRotation({-50, 1, 1}, engine::EulerDegrees({0, 90, 0}));

  engine_.runFrames(59);
  EXPECT_EQ(calls, 0) << "not a frame before 1 s: the turn and the zoom end at 1.0 s";
  engine_.runFrame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completedAt - calledAt, 60);
  ExpectNear(object_->transform().position(), target);
  EXPECT_LT(AngleBetween(object_->transform().rotation(), turn), 1e-2f);
  EXPECT_FLOAT_EQ(lens_->orthographicSize(), 4);
  // Two more seconds would expose a second callback, for example from a turn that still ran for
  // its authored 3 s.
  engine_.runFrames(120);
  EXPECT_EQ(calls, 1) << "onComplete runs once";
}

TEST_F(GameCameraTest, FlightWithoutCallbackCompletesSilently) {
  // An empty std::function throws when called, so the flight has to check for one before it
  // reports its end.
  camera_->PlayCompleteEffect(locator_->transform(), {});
  engine_.runFrames(61);
  ExpectNear(object_->transform().position(), locator_->transform().position());
  EXPECT_FLOAT_EQ(lens_->orthographicSize(), 4);
}

TEST_F(GameCameraTest, ResetAfterAFlightRestoresTheStartingPoseAndTheDefaultSize) {
  camera_->PlayCompleteEffect(locator_->transform(), {});
  engine_.runFrames(30);  // mid-flight: the reset does not wait for the tweens
  // Starts a second flight 0.5 s into the first, so the two overlap. The 70 frames that follow
  // outlast the 60 it needs.
  camera_->PlayCompleteEffect(locator_->transform(), {});
  engine_.runFrames(70);
  // Makes sure the camera really is away from its start; otherwise the reset checks below would
  // pass without a reset.
  ASSERT_GT(glm::length(object_->transform().position() - startPosition_), 1.0f);

  camera_->ResetTransform();
  ExpectNear(object_->transform().position(), startPosition_, 1e-5f);
  EXPECT_LT(AngleBetween(object_->transform().rotation(), startRotation_), 1e-2f);
  // 7 is the configured default; 5 would be the size the camera started with and 4 the one the
  // zoom left.
  EXPECT_FLOAT_EQ(lens_->orthographicSize(), 7);
  // The captured pose stays the one of the start, however often the camera moves.
  camera_->PlayCompleteEffect(locator_->transform(), {});
  engine_.runFrames(61);
  camera_->ResetTransform();
  ExpectNear(object_->transform().position(), startPosition_, 1e-5f);
}

// The first shake is 10 frames old when the two calls come. If they did not restart it, it would
// end 20 frames later, but it must still play after 1 + 28 frames and stop at the 30th, 0.5 s from
// the restart.
TEST_F(GameCameraTest, TwoShakesInOneFrameAreOneShakeStartingThatFrame) {
  camera_->PlayShakeEffect();
  engine_.runFrames(10);
  ASSERT_TRUE(shake_->IsPlaying());
  camera_->PlayShakeEffect();
  camera_->PlayShakeEffect();
  engine_.runFrame();
  EXPECT_NEAR(shake_->tween().Elapsed(), 1.0f / 60, 1e-4f) << "started over in that frame";
  engine_.runFrames(28);
  EXPECT_TRUE(shake_->IsPlaying()) << "a 0.5 s shake counted from the restart";
  engine_.runFrame();
  EXPECT_FALSE(shake_->IsPlaying());
  // The shake must leave no offset behind, even though it was interrupted and started over.
  ExpectNear(object_->transform().position(), startPosition_, 1e-4f);
}

TEST_F(GameCameraTest, RayGoesFromTheCameraThroughThePointer) {
  const engine::Vec2 pixel{120, 700};
  engine_.input().scripted().moveTo(pixel);
  // Runs a frame so that the scripted pointer position has reached the input before the ray is
  // asked for.
  engine_.runFrame();
  const engine::Ray ray = camera_->Ray();
  const engine::Ray expected = lens_->ScreenPointToRay(pixel);
  ExpectNear(ray.origin, expected.origin);
  ExpectNear(ray.direction, expected.direction);
  // An orthographic ray runs along the view, not towards the screen centre.
  ExpectNear(ray.direction, object_->transform().forward());
}

}  // namespace
