/*
 * Plays position shakes in a real engine and records the object's local position after each frame.
 * The shakes are started directly through a tween call or through a component that keeps one tween
 * and restarts it. Comparing whole tracks shows that a shake stays within its strength, ends where
 * it began, repeats with the same seed and does not pile up when restarted. At 1/60 s a frame, the
 * 0.5 s shakes take 30 frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {
namespace {

// Local positions of a shaken object, one per frame.
using Track = std::vector<Vec3>;

// The frame runs before the position is read, so entry 0 is the state after the first frame, and
// entry n belongs to frame n + 1 of the recording.
Track Record(Engine& engine, Transform& t, int frames) {
  Track track;
  for (int i = 0; i < frames; ++i) {
    engine.runFrame();
    track.push_back(t.localPosition());
  }
  return track;
}

TEST(Shake, SwingsWithinTheStrengthAndComesBackToWhereItStarted) {
  Engine engine;
  engine.scenes().createScene("Main");
  Transform& t = GameObject::Create(engine.context(), "Camera").transform();
  const Vec3 home{3, 4, 5};
  t.setLocalPosition(home);
  // Each axis has its own strength, which bounds the swing on that axis; z has none and must not
  // move at all.
  DOShakePosition(t, 0.5f, {0.5f, 1.0f, 0.0f}, 20);
  const Track track = Record(engine, t, 30);
  float largest = 0;
  for (const Vec3& p : track) {
    const Vec3 offset = p - home;
    EXPECT_LE(std::abs(offset.x), 0.5f + 1e-5f);
    EXPECT_LE(std::abs(offset.y), 1.0f + 1e-5f);
    EXPECT_EQ(offset.z, 0.0f) << "no strength, no swing";
    largest = std::max(largest, glm::length(offset));
  }
  EXPECT_GT(largest, 0.1f) << "it did shake";
  // Exact comparison: the last frame puts the start position back instead of leaving a small
  // remainder of the swing.
  EXPECT_EQ(track.back(), home);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST(Shake, TheSameSeedShakesTheSameWay) {
  auto shake = [](uint64_t seed) {
    // A new engine for each call, so two runs differ in nothing but the seed.
    Engine engine({.seed = seed});
    engine.scenes().createScene("Main");
    Transform& t = GameObject::Create(engine.context(), "Camera").transform();
    DOShakePosition(t, 0.5f, Vec3(1));
    return Record(engine, t, 30);
  };
  EXPECT_EQ(shake(7), shake(7));
  EXPECT_NE(shake(7), shake(8));
}

// Restarts a camera shake `restarts` times in frame 6 and records the next 40 frames.
Track ShakeRestartedInOneFrame(int restarts) {
  Engine engine;
  engine.scenes().createScene("Main");
  GameObject& camera = GameObject::Create(engine.context(), "Camera");
  camera.transform().setLocalPosition({0, 10, -10});
  auto& shake = camera.addComponent<TweenAnimation>();
  shake.duration = 0.5f;
  shake.strength = {1, 1, 0};
  // Lets the component settle in a running engine first, so the restarts happen between frames 5
  // and 6.
  engine.runFrames(5);
  for (int i = 0; i < restarts; ++i) shake.Restart();
  return Record(engine, camera.transform(), 40);
}

TEST(TweenAnimation, TwoRestartsInOneFrameGiveOneShakeStartingThatFrame) {
  const Track twice = ShakeRestartedInOneFrame(2);
  // Equality over all 40 frames also rules out a second shake added on top and a different set of
  // swings after the second restart.
  EXPECT_EQ(twice, ShakeRestartedInOneFrame(1));
  EXPECT_NE(twice[10], Vec3(0, 10, -10));
  // Entry 29 is the 30th recorded frame, 30/60 = 0.5 s after the restart; entry 10 above is in the
  // middle of the shake.
  EXPECT_EQ(twice[29], Vec3(0, 10, -10)) << "over after its 0.5 s";
}

// Provides a camera away from the origin with a shake that is set up but not started. The two
// pointers refer to objects that live in the engine's scene, so they are valid until a test
// destroys the camera. `home_` has its value before the constructor body uses it.
class TweenAnimationTest : public ::testing::Test {
 protected:
  TweenAnimationTest() {
    engine_.scenes().createScene("Main");
    camera_ = &GameObject::Create(engine_.context(), "Camera");
    camera_->transform().setLocalPosition(home_);
    shake_ = &camera_->addComponent<TweenAnimation>();
    shake_->duration = 0.5f;
    shake_->strength = {1, 1, 0};
    shake_->vibrato = 10;
  }
  Engine engine_;
  GameObject* camera_;
  TweenAnimation* shake_;
  const Vec3 home_{0, 10, -10};
};

TEST_F(TweenAnimationTest, RestartDuringAShakeStartsOverFromTheStartPosition) {
  shake_->Restart();
  // Twelve frames are 0.2 s, so the first shake still has 0.3 s to go when it is restarted.
  engine_.runFrames(12);
  ASSERT_NE(camera_->transform().localPosition(), home_);
  shake_->Restart();
  EXPECT_EQ(camera_->transform().localPosition(), home_) << "back at the start at once";
  // Were the first shake merely continued, it would end after 18 more frames; still playing after
  // 29 shows that the time began again.
  engine_.runFrames(29);
  EXPECT_TRUE(shake_->IsPlaying()) << "the whole duration again";
  engine_.runFrame();
  EXPECT_FALSE(shake_->IsPlaying());
  EXPECT_EQ(camera_->transform().localPosition(), home_);
  EXPECT_TRUE(shake_->tween().IsActive()) << "kept for the next restart";
}

TEST_F(TweenAnimationTest, DestroyingTheComponentEndsItsShake) {
  shake_->Restart();
  engine_.runFrames(3);
  // The handle is copied out first, because the component cannot be asked once it is destroyed.
  const Tween tween = shake_->tween();
  GameObject::Destroy(camera_);
  engine_.runFrames(3);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(engine_.tweens().activeCount(), 0u);
}

TEST_F(TweenAnimationTest, AutoPlayShakesOnceWhenItStarts) {
  GameObject& other = GameObject::Create(engine_.context(), "Other");
  auto& shake = other.addComponent<TweenAnimation>();
  shake.autoPlay = true;
  EXPECT_FALSE(shake.IsPlaying());
  engine_.runFrame();
  EXPECT_TRUE(shake.IsPlaying());
  // The fixture's own component has `autoPlay` off and serves as the comparison.
  EXPECT_FALSE(shake_->IsPlaying());
}

}  // namespace
}  // namespace engine::tween
