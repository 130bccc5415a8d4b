// Rigid bodies: gravity, kinematic following, run-time switch to dynamic (the blown-apart
// train car), explosion impulses, constraints and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

class RigidbodyTest : public PhysicsFixture {};

TEST_F(RigidbodyTest, KinematicTriggerCarSwitchedToDynamicFallsOntoTheGroundAndIsBlownAway) {
  // The box is 1 high and centred at y -0.5, which puts its top at y 0. A car 1 high therefore
  // rests with its centre at 0.5.
  box("Ground", {0, -0.5f, 0}, {100, 1, 100}, false, Body::None);
  GameObject& car = box("Car", {0, 3, 0}, {2, 1, 4}, true, Body::Kinematic);
  Rigidbody& rb = *car.getComponent<Rigidbody>();
  rb.setConstraints(FreezeAll);
  // The last pass has i = 9 and leaves the car at x 4.5, the value expected again after the fall.
  for (int i = 0; i < 10; ++i) {
    car.transform().setPosition({0.5f * static_cast<float>(i), 3, 0});
    steps(1);
    EXPECT_EQ(car.transform().position(), Vec3(0.5f * static_cast<float>(i), 3, 0))
        << "a kinematic body only follows its transform";
  }

  // The car must become solid or it would drop through the ground, and FreezeAll must be lifted or
  // it would hang in the air once dynamic.
  car.getComponent<Collider>()->setIsTrigger(false);
  rb.setConstraints(None);
  rb.setIsKinematic(false);
  rb.setUseGravity(true);
  // The loop moved the car 0.5 per step, which is 25 units a second; none of that may carry over
  // into the dynamic body.
  EXPECT_EQ(rb.velocity(), Vec3(0)) << "starts the dynamic life at rest";
  // Falling 2.5 units takes about 0.7 seconds, or 36 steps; the rest of the 2 seconds lets the car
  // settle.
  steps(100);
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.05f) << "solid now: rests on the ground";
  EXPECT_NEAR(car.transform().position().x, 4.5f, 0.05f);

  const Vec3 before = car.transform().position();
  // The blast centre is level with the car's centre, so upward speed can only come from the
  // modifier, the second 30; the first is the radius.
  rb.AddExplosionForce(60, before + Vec3(-2, 0, 0), 30, 30, ForceMode::Impulse);
  EXPECT_GT(rb.velocity().x, 0) << "pushed away from the centre";
  EXPECT_GT(rb.velocity().y, rb.velocity().x) << "the upward modifier lifts";
  steps(10);
  EXPECT_GT(car.transform().position().y, before.y + 1);
}

TEST_F(RigidbodyTest, ExplosionFallsOffLinearlyToTheRadiusFromTheClosestPoint) {
  // Unit mass spheres of radius 0.5 on the +x axis; the blast at the origin, radius 10.
  struct Case {
    float x;
    float speed;  // 60 * (1 - (x - 0.5) / 10)
  };
  // Distance is measured to the ball's surface. For x 3 that is 2.5, giving 60 * (1 - 0.25) = 45.
  // At 10.5 the surface lies exactly on the radius and gets 0; at 20 the formula would turn
  // negative, so the push has to stop at 0 instead of pulling.
  const Case cases[] = {{0.5f, 60}, {3, 45}, {5.5f, 30}, {10.5f, 0}, {20, 0}};
  std::vector<Rigidbody*> bodies;
  float z = 0;
  for (const Case& c : cases) {
    GameObject& go = sphere("Ball", {c.x, 0, z}, 0.5f, Body::Dynamic);
    bodies.push_back(go.getComponent<Rigidbody>());
    // Each ball has its own blast centre beside it, so the balls do not shield each other.
    bodies.back()->AddExplosionForce(60, {0, 0, z}, 10, 0, ForceMode::Impulse);
    z += 50;
  }
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].x);
    const Vec3 v = bodies[i]->velocity();
    // Read without any step, since an impulse changes the velocity immediately.
    EXPECT_NEAR(glm::length(v), cases[i].speed, 1e-3);
    // A ball that got no push has zero length, and dividing by it would give no direction.
    if (cases[i].speed > 0) {
      EXPECT_NEAR(v.x / glm::length(v), 1, 1e-5) << "straight away";
    }
  }

  // Force mode spreads the same push over the next step; mass divides it.
  GameObject& heavy = sphere("Heavy", {3, 0, 1000}, 0.5f, Body::Dynamic);
  Rigidbody& rb = *heavy.getComponent<Rigidbody>();
  // The mass is set before the push so that it counts: 45 / 3 * 0.02 = 0.3 after one step.
  rb.setMass(3);
  rb.AddExplosionForce(60, {0, 0, 1000}, 10, 0, ForceMode::Force);
  EXPECT_EQ(rb.velocity(), Vec3(0));
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 45.0f / 3 * 0.02f, 1e-4);
}

TEST_F(RigidbodyTest, ConstraintsFreezeTheirAxes) {
  GameObject& slider = box("Slider", {0, 0, 0}, {1, 1, 1}, false, Body::Dynamic, true);
  Rigidbody& rb = *slider.getComponent<Rigidbody>();
  rb.setConstraints(FreezePositionY | FreezeRotation);
  // At mass 1 this gives 5 along z, while the 5 along y is frozen. Applied away from the centre it
  // would also spin the box if rotation were free.
  rb.AddForceAtPosition({0, 5, 5}, {0.5f, 0.5f, 0}, ForceMode::Impulse);  // off-centre
  // Added to the current velocity so that the 5 along z from the impulse survives; the 7 along y
  // tries the frozen axis through the setter.
  rb.setVelocity(rb.velocity() + Vec3(2, 7, 0));
  steps(20);
  EXPECT_EQ(slider.transform().position().y, 0) << "neither gravity nor impulses move y";
  EXPECT_NEAR(slider.transform().position().x, 2 * 0.4f, 1e-3);
  EXPECT_NEAR(slider.transform().position().z, 5 * 0.4f, 1e-3);
  EXPECT_EQ(slider.transform().rotation(), Quat(1, 0, 0, 0)) << "no spin";

  rb.setConstraints(FreezeAll);
  const Vec3 held = slider.transform().position();
  rb.AddForce({10, 10, 10}, ForceMode::VelocityChange);
  steps(5);
  EXPECT_EQ(slider.transform().position(), held);

  rb.setConstraints(None);
  steps(10);
  // From rest, 0.2 seconds of gravity drop the box by about 0.2, so -0.1 leaves room.
  EXPECT_LT(slider.transform().position().y, -0.1f) << "free again: gravity pulls";
}

TEST_F(RigidbodyTest, KinematicBodyPushesDynamicOnesAndCodeMayTeleportDynamicOnes) {
  GameObject& pusher = box("Pusher", {-3, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  GameObject& ball = sphere("Ball", {0, 0, 0}, 0.5f, Body::Dynamic);
  // The pusher's front face starts at x -2.5 and moves 0.1 per step, so it meets the ball's
  // surface at -0.5 after about 20 steps and pushes during the last ten.
  for (int i = 1; i <= 30; ++i) {
    pusher.transform().setPosition({-3 + 0.1f * static_cast<float>(i), 0, 0});
    steps(1);
  }
  EXPECT_GT(ball.transform().position().x, 0.3f) << "pushed along +x";
  EXPECT_GT(ball.getComponent<Rigidbody>()->velocity().x, 0);

  ball.transform().setPosition({50, 50, 50});
  steps(1);
  // Only y is compared, because the ball may still carry sideways speed from the push. The ray
  // below is aimed at x 50 and allows for a drift smaller than the radius.
  EXPECT_NEAR(ball.transform().position().y, 50, 1e-3) << "moved by code, the body follows";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(engine_.context(), {{50, 60, 50}, {0, -1, 0}}, hit, 20, -1));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ball");
}

TEST_F(RigidbodyTest, GravityIsTheWorldsUnlessABodyTurnsItOff) {
  EXPECT_EQ(Physics::gravity(engine_.context()), Vec3(0, -9.81f, 0));
  Rigidbody& falls =
      *box("Falls", {0, 0, 0}, {1, 1, 1}, false, Body::Dynamic, true).getComponent<Rigidbody>();
  Rigidbody& floats =
      *box("Floats", {10, 0, 0}, {1, 1, 1}, false, Body::Dynamic, false).getComponent<Rigidbody>();
  // Changed before the first step, so the falling body must pick up no speed along y from the
  // default gravity.
  Physics::setGravity(engine_.context(), {2, 0, 0});
  steps(10);
  EXPECT_NEAR(falls.velocity().x, 2 * 0.2f, 1e-4);
  EXPECT_NEAR(falls.velocity().y, 0, 1e-6);
  EXPECT_EQ(floats.velocity(), Vec3(0));
  floats.setUseGravity(true);
  steps(10);
  EXPECT_NEAR(floats.velocity().x, 2 * 0.2f, 1e-4);
}

TEST_F(RigidbodyTest, DragDividesVelocityByOnePlusDragTimesTheStep) {
  Rigidbody& rb = *sphere("Coaster", {0, 0, 0}, 0.5f, Body::Dynamic).getComponent<Rigidbody>();
  rb.setDrag(5);
  rb.setAngularDrag(5);
  rb.setVelocity({10, 0, 0});
  rb.setAngularVelocity({0, 10, 0});
  steps(10);
  // Each step divides by 1.1, so ten steps leave 10 / 2.594, about 3.86. Linear and angular drag
  // follow the same rule.
  const float expected = 10 / std::pow(1 + 5 * 0.02f, 10.0f);
  EXPECT_NEAR(rb.velocity().x, expected, 1e-3);
  EXPECT_NEAR(rb.angularVelocity().y, expected, 1e-3);
}

TEST(RigidbodyDeterminism, SameInputsGiveTheSameResults) {
  auto run = [] {
    Engine engine;
    engine.scenes().createScene("Main");
    GameObject& ground = GameObject::Create(engine.context(), "Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({50, 1, 50});
    std::vector<Transform*> pile;
    for (int i = 0; i < 12; ++i) {
      GameObject& go = GameObject::Create(engine.context(), "Crate");
      // Crates overlap sideways and each starts tilted differently, so the run depends on many
      // contacts and not just on free fall.
      go.transform().setPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * i, 0.1f * i});
      go.transform().setEulerAngles({7.0f * i, 13.0f * i, 0});
      go.addComponent<BoxCollider>();
      go.addComponent<Rigidbody>();
      pile.push_back(&go.transform());
    }
    engine.runFrames(90);
    pile.front()->gameObject().getComponent<Rigidbody>()->AddExplosionForce(40, {0, 0, 0}, 20, 2,
                                                                            ForceMode::Impulse);
    engine.runFrames(60);
    // The poses are copied out as plain floats because the engine and its transforms end with this
    // call.
    std::vector<float> state;
    for (Transform* t : pile) {
      const Vec3 p = t->position();
      const Quat q = t->rotation();
      state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return state;
  };
  const std::vector<float> first = run();
  // Compared exactly, with no tolerance: any difference in the order of the solver's work could
  // show up here.
  EXPECT_EQ(run(), first);
  EXPECT_LT(first[1], 13) << "the pile fell";
}

}  // namespace
}  // namespace engine::physics::test
