/*
 * Exercises one train car on a short route: placing it by distance, detaching it with Clear, and
 * blowing it up with ExplodeAsync. Each test gets a fresh engine, scene and car from the fixture,
 * so tests share no car state. The explosion tests pin an order: the physics settings change
 * inside the call, while the push shows up only after a later frame.
 */
#include "game/Train.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/rx/FrameStreams.h"
#include "engine/spline/SplinePoint.h"
#include "tests/game/support/RouteScene.h"
#include "tests/game/support/RouteTrain.h"

namespace {

using engine::Vec3;

// One car on a straight route along +z, 50 units long.
class TrainTest : public route_test::RouteScene {
 protected:
  TrainTest() {
    const engine::spline::SplinePoint points[] = {engine::spline::SplinePoint({0, 0.3f, 0}),
                                                  engine::spline::SplinePoint({0, 0.3f, 50})};
    spline_->SetPoints(points);
    car_ = &route_test::MakeCar(*scene_, "Car");
    car_->Spline(spline_);
    engine_.runFrame();
  }

  Game::Train* car_ = nullptr;
};

TEST_F(TrainTest, PositionPlacesTheCarAlongItsRoute) {
  car_->Position(12);
  EXPECT_DOUBLE_EQ(car_->Position(), 12);
  // The route starts at z = 0 and runs straight along +z, so distance 12 along it is also world z
  // 12.
  EXPECT_NEAR(car_->transform().position().z, 12, 1e-3);
  EXPECT_EQ(car_->Spline(), spline_);
  EXPECT_EQ(car_->GetOnTarget()->parent(), &car_->transform());
}

TEST_F(TrainTest, ClearDetachesTheCarAndFreezesItAsAContactVolume) {
  car_->Position(12);
  // MakeCar already builds the car frozen, kinematic, weightless and with a trigger box. Those
  // settings are reversed first, or the checks after Clear would pass even if it changed nothing.
  car_->boxCollider()->setIsTrigger(false);
  car_->rigidbody()->setIsKinematic(false);
  car_->rigidbody()->setUseGravity(true);
  car_->rigidbody()->setConstraints(engine::RigidbodyConstraints::None);
  car_->Clear();
  EXPECT_DOUBLE_EQ(car_->Position(), 0);
  EXPECT_EQ(car_->Spline(), nullptr);
  EXPECT_TRUE(car_->boxCollider()->isTrigger());
  EXPECT_TRUE(car_->rigidbody()->isKinematic());
  EXPECT_FALSE(car_->rigidbody()->useGravity());
  EXPECT_EQ(car_->rigidbody()->constraints(),
            static_cast<uint32_t>(engine::RigidbodyConstraints::FreezeAll));
  car_->ColliderEnabled(false);
  EXPECT_FALSE(car_->boxCollider()->enabled());
}

TEST_F(TrainTest, AnExplosionFreesTheCarAtOnceAndThrowsItOneFrameLater) {
  car_->Position(20);
  engine_.runFrame();
  // From the car's left, so the push shows along +x whatever gravity does.
  auto explosion = car_->ExplodeAsync(car_->transform().position() + Vec3(-5, 0, 0));
  EXPECT_TRUE(explosion.IsDone());
  EXPECT_EQ(car_->Spline(), nullptr);
  EXPECT_FALSE(car_->boxCollider()->isTrigger());
  EXPECT_FALSE(car_->rigidbody()->isKinematic());
  EXPECT_TRUE(car_->rigidbody()->useGravity());
  EXPECT_EQ(car_->rigidbody()->constraints(), 0u);
  EXPECT_FLOAT_EQ(car_->rigidbody()->velocity().x, 0.0f) << "no impulse inside the call";
  engine_.runFrame();
  EXPECT_GT(car_->rigidbody()->velocity().x, 1.0f);
  EXPECT_GT(car_->rigidbody()->velocity().y, 0.0f) << "the upward modifier lifts the car";
}

TEST_F(TrainTest, AnExplosionDuringAPhysicsStepThrowsTheCarOnTheFollowingFrame) {
  car_->Position(20);
  engine_.runFrame();
  const Vec3 point = car_->transform().position() + Vec3(-5, 0, 0);
  engine::task::Task<> explosion;
  // First ends the subscription after one step, so the car explodes once even if a frame runs
  // several physics steps.
  engine::rx::EveryFixedUpdate(engine_.context()).First().Subscribe(
      [&](int64_t) { explosion = car_->ExplodeAsync(point); });
  // Stops at the end of the frame that ran the step, so the velocity below is read before another
  // frame begins.
  RunFixedSteps(1);
  ASSERT_TRUE(explosion.IsDone());
  EXPECT_FLOAT_EQ(car_->rigidbody()->velocity().x, 0.0f) << "not within the frame of the call";
  engine_.runFrame();
  EXPECT_GT(car_->rigidbody()->velocity().x, 1.0f);
}

TEST_F(TrainTest, AnExplosionPendingWhenTheCarGoesIsDropped) {
  engine::Vec3 point = car_->transform().position();
  auto explosion = car_->ExplodeAsync(point);
  // The car goes before any frame has run, while the push is still waiting.
  engine::GameObject::DestroyImmediate(&car_->gameObject());
  engine_.runFrames(2);
  EXPECT_TRUE(explosion.IsDone());
}

}  // namespace
