// Which rigid body a collider belongs to, kept up to date as colliders and bodies come and
// go in any order, as bodies start and stop, and as objects are re-parented; and the world's
// tables left consistent whatever order things are destroyed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

// A floating dynamic car moving along +x with two colliders of its own (a box, then a
// sphere) and a trigger on a child object, the flag.
struct Car {
  // Handles and not raw pointers, because the tests destroy these objects and then ask whether
  // they are still there, as in `if (!c.car)`.
  Handle<GameObject> car, flag;
  Handle<Rigidbody> body;
  Handle<Collider> front, back, flagCollider;
};

class AttachmentTest : public PhysicsFixture {
 protected:
  Car makeCar(const Vec3& at) {
    GameObject& car = box("Car", at, {1, 1, 1}, false, Body::Dynamic);
    // Added after the box, so the box is the object's first collider and the one that simulates
    // the body at the start.
    car.addComponent<SphereCollider>().setRadius(0.5f);
    GameObject& flag = GameObject::Create("Flag", car.transform());
    flag.addComponent<BoxCollider>().setIsTrigger(true);
    car.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    // Filled by position, so this order has to follow the order of Car's members. Front is the box
    // and back is the sphere.
    return {&car,
            &flag,
            car.getComponent<Rigidbody>(),
            car.getComponent<BoxCollider>(),
            car.getComponent<SphereCollider>(),
            flag.getComponent<Collider>()};
  }
};

TEST_F(AttachmentTest, ColliderAndBodyDestroyedInAnyOrderLeaveConsistentTables) {
  struct Case {
    const char* what;
    std::function<void(Car&)> destroy;  // deferred: done at the end of the frame
    // How far the world's counts must fall. A whole car is three colliders (box, sphere, flag) and
    // one body.
    size_t collidersGone, bodiesGone;
  };
  const Case cases[] = {
      {"the primary collider before its body", [](Car& c) { Component::Destroy(c.front.get()); }, 1,
       0},
      {"both of the object's colliders, the body stays",
       [](Car& c) {
         // The back collider goes first, so the primary is the last to leave and the body ends
         // with nothing to simulate it.
         Component::Destroy(c.back.get());
         Component::Destroy(c.front.get());
       },
       2, 0},
      {"the body while its colliders live", [](Car& c) { Component::Destroy(c.body.get()); }, 0, 1},
      {"body first, then its colliders, in one frame",
       [](Car& c) {
         Component::Destroy(c.body.get());
         Component::Destroy(c.front.get());
         Component::Destroy(c.back.get());
       },
       2, 1},
      {"colliders first, then their body, in one frame",
       [](Car& c) {
         Component::Destroy(c.front.get());
         Component::Destroy(c.back.get());
         Component::Destroy(c.body.get());
       },
       2, 1},
      {"the child's collider and the body in one frame",
       [](Car& c) {
         // These two sit on different objects. The front and back colliders stay behind and must
         // end up naming no body.
         Component::Destroy(c.flagCollider.get());
         Component::Destroy(c.body.get());
       },
       1, 1},
      {"the whole car at once", [](Car& c) { GameObject::Destroy(c.car.get()); }, 3, 1},
      {"the car at once, right away", [](Car& c) { GameObject::DestroyImmediate(c.car.get()); }, 3,
       1},
  };
  // What a case leaves of its car stays in the world for the later ones. Cars are placed 100 apart
  // so that they never meet in the few steps each case runs.
  float x = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Car c = makeCar({x, 0, 0});
    x += 100;
    steps(2);
    // Counted before the destruction and compared as a difference, since remains of earlier cars
    // are in these totals too.
    const size_t colliders = engine_.physics().colliderCount();
    const size_t bodies = engine_.physics().bodyCount();
    test.destroy(c);
    // Deferred destruction takes effect at the end of this frame; the handles and counts are only
    // worth reading after it. For DestroyImmediate the frame changes nothing.
    engine_.runFrame();
    steps(3);  // the world steps on what is left
    EXPECT_EQ(engine_.physics().colliderCount(), colliders - test.collidersGone);
    EXPECT_EQ(engine_.physics().bodyCount(), bodies - test.bodiesGone);
    if (!c.car) continue;
    // Null when the case destroyed the body. The same comparison then demands that each remaining
    // collider names no body, so no stale pointer is left behind.
    Rigidbody* body = c.car->getComponent<Rigidbody>();
    for (Collider* collider : c.car->getComponents<Collider>()) {
      EXPECT_EQ(collider->attachedRigidbody(), body);
    }
    if (c.flagCollider) {
      EXPECT_EQ(c.flagCollider->attachedRigidbody(), body);
    }
    // With the front destroyed the back must be primary. With both destroyed getComponent gives
    // null, and the primary must be null as well, although the flag's collider is still attached.
    if (body) {
      EXPECT_EQ(body->primaryCollider(), c.car->getComponent<Collider>())
          << "the car's first remaining collider, if any, simulates the body";
    }
  }
}

TEST_F(AttachmentTest, ThePrimaryHandsTheBodyAndItsMotionToTheNextCollider) {
  Car c = makeCar({0, 0, 0});
  Rigidbody& body = *c.body;
  steps(10);
  ASSERT_EQ(body.primaryCollider(), c.front.get());
  // Ten steps of 0.02 s at speed 1 move the car 0.2 along x. The position is kept so that the same
  // distance can be checked again after the handover.
  const float x = c.car->transform().position().x;
  EXPECT_NEAR(x, 10 * 0.02f, 1e-4);

  c.front->setEnabled(false);
  EXPECT_EQ(body.primaryCollider(), c.back.get()) << "the object's other collider takes over";
  EXPECT_EQ(c.front->attachedRigidbody(), &body) << "out of the world, it still names it";
  EXPECT_EQ(body.velocity(), Vec3(1, 0, 0)) << "the motion goes with it";
  steps(10);
  EXPECT_NEAR(c.car->transform().position().x, x + 10 * 0.02f, 1e-4);

  // The primary changes only when the current one leaves, so enabling order, not component order,
  // decides it from here on.
  c.front->setEnabled(true);
  EXPECT_EQ(body.primaryCollider(), c.back.get()) << "coming back does not take the body back";
  c.back->setEnabled(false);
  c.front->setEnabled(false);
  // The flag's collider is still enabled, but it sits on a child object and so cannot simulate the
  // car's body.
  EXPECT_EQ(body.primaryCollider(), nullptr);
  EXPECT_EQ(body.velocity(), Vec3(1, 0, 0)) << "kept while nothing simulates the body";
  // No collider simulates the body now, so the body itself has to hold this velocity until the
  // front collider returns and takes it over.
  body.setVelocity({0, 0, 2});
  c.front->setEnabled(true);
  EXPECT_EQ(body.velocity(), Vec3(0, 0, 2)) << "a velocity set meanwhile is handed on";

  // The reverse of disabling a collider: a disabled collider still names its body, but a disabled
  // body is dropped by its own colliders and by those on child objects.
  body.setEnabled(false);
  EXPECT_EQ(body.velocity(), Vec3(0, 0, 2)) << "a stopped body keeps its last motion";
  EXPECT_EQ(c.front->attachedRigidbody(), nullptr);
  EXPECT_EQ(c.flagCollider->attachedRigidbody(), nullptr);
  body.setEnabled(true);
  // The back collider is still disabled, which leaves the front as the only candidate.
  EXPECT_EQ(body.primaryCollider(), c.front.get());
  EXPECT_EQ(c.flagCollider->attachedRigidbody(), &body);
  // The kept velocity (0, 0, 2) must really drive the body again: 5 steps * 2 * 0.02 s = 0.2 along
  // z.
  const Vec3 before = c.car->transform().position();
  steps(5);
  EXPECT_NEAR(c.car->transform().position().z, before.z + 5 * 2 * 0.02f, 1e-4);
}

TEST_F(AttachmentTest, AColliderBelongsToTheNearestEnabledBodyAbove) {
  // Car > Flag > Pennant, the flag with a kinematic body of its own.
  Car c = makeCar({0, 0, 0});
  Rigidbody& carBody = *c.body;
  GameObject& pennant = GameObject::Create("Pennant", c.flag->transform());
  BoxCollider& pennantCollider = pennant.addComponent<BoxCollider>();
  // The flag and the pennant already have colliders attached to the car's body. Adding a nearer
  // body takes both over at once, without a step.
  Rigidbody& flagBody = c.flag->addComponent<Rigidbody>();
  flagBody.setIsKinematic(true);
  EXPECT_EQ(flagBody.primaryCollider(), c.flagCollider.get()) << "its own collider drives it";
  EXPECT_EQ(pennantCollider.attachedRigidbody(), &flagBody);

  flagBody.setEnabled(false);
  EXPECT_EQ(c.flagCollider->attachedRigidbody(), &carBody) << "the next body up takes them";
  EXPECT_EQ(pennantCollider.attachedRigidbody(), &carBody);
  EXPECT_EQ(carBody.primaryCollider(), c.front.get()) << "but simulates only its own object's";

  // The flag's body is enabled first and the car's last, so a rule by which the latest enabled
  // body wins would fail the checks below. Only the distance up the hierarchy counts.
  carBody.setEnabled(false);
  flagBody.setEnabled(true);
  EXPECT_EQ(pennantCollider.attachedRigidbody(), &flagBody);
  carBody.setEnabled(true);
  EXPECT_EQ(pennantCollider.attachedRigidbody(), &flagBody) << "a nearer body is not displaced";
  EXPECT_EQ(c.back->attachedRigidbody(), &carBody);
  EXPECT_EQ(carBody.primaryCollider(), c.front.get());

  // Re-parenting is noticed by the next step.
  pennant.transform().setParent(nullptr);
  steps(1);
  EXPECT_EQ(pennantCollider.attachedRigidbody(), nullptr);
  // The pennant now hangs directly under the car and the flag stands alone. Each must end with the
  // nearest body on its own path: the car's for the pennant, its own for the flag.
  pennant.transform().setParent(&c.car->transform());
  c.flag->transform().setParent(nullptr);
  steps(1);
  EXPECT_EQ(pennantCollider.attachedRigidbody(), &carBody);
  EXPECT_EQ(c.flagCollider->attachedRigidbody(), &flagBody);
  EXPECT_EQ(engine_.physics().bodyCount(), 2u);
}

TEST_F(AttachmentTest, ReparentingReChecksOnlyTheMovedSubtree) {
  // Bystanders that no move touches: static boxes and the car's own colliders.
  for (int i = 0; i < 8; ++i) box("Post", {i * 3.0f, 50, 0}, {1, 1, 1}, false, Body::None);
  Car c = makeCar({0, 0, 0});
  GameObject& crate = box("Crate", {5, 0, 0}, {1, 1, 1}, false, Body::None);
  GameObject& label = GameObject::Create("Label", crate.transform());
  label.addComponent<SphereCollider>();
  GameObject& marker = GameObject::Create(engine_.context(), "Marker");
  GameObject& pole =
      GameObject::Create(engine_.context(), "Pole");  // no collider anywhere below it
  // Lets the world settle after the set-up, so that the first case counts only its own move.
  steps(1);

  // Raw pointers are enough here: the only object a case destroys is one it creates itself.
  Rigidbody* car = c.body.get();
  Collider* crateCollider = crate.getComponent<Collider>();
  Collider* labelCollider = label.getComponent<Collider>();
  using Attached = std::vector<std::pair<Collider*, Rigidbody*>>;
  struct Case {
    const char* what;
    std::function<void()> move;
    uint64_t checks;  // colliders whose attachment is derived again
    Attached attached;
  };
  // The cases share one hierarchy and each starts from what the one before left, so their order
  // matters. The third hangs the flag under the crate; from then on the car's own move costs 2
  // checks (front, back) and the crate's costs 3 (crate, label, flag).
  const Case cases[] = {
      {"a collider moved under a body attaches to it, its child's with it",
       [&] { crate.transform().setParent(&c.car->transform()); },
       2,
       {{crateCollider, car}, {labelCollider, car}}},
      {"moved out again, both detach",
       [&] { crate.transform().setParent(nullptr); },
       2,
       {{crateCollider, nullptr}, {labelCollider, nullptr}}},
      {"a child collider taken off the body detaches alone",
       [&] { c.flag->transform().setParent(&crate.transform()); },
       1,
       {{c.flagCollider.get(), nullptr}, {crateCollider, nullptr}}},
      {"the body's whole object moved keeps its colliders",
       [&] { c.car->transform().setParent(&marker.transform()); },
       2,
       {{c.front.get(), car}, {c.back.get(), car}}},
      {"moved twice before the step, checked once",
       [&] {
         // Marker already holds the car from the case before, but the crate becomes the car's
         // sibling there, not its child. No body is above it, so all three colliders end detached.
         crate.transform().setParent(&c.car->transform());
         crate.transform().setParent(&marker.transform());
       },
       3,
       {{crateCollider, nullptr}, {c.flagCollider.get(), nullptr}, {labelCollider, nullptr}}},
      {"a subtree and one of its own children moved, each collider checked once",
       [&] {
         // This ends as car > crate > flag > label. The label was moved itself and also lies in
         // the crate's moved subtree, yet it counts once: 3 checks, not 4.
         crate.transform().setParent(&c.car->transform());
         label.transform().setParent(&c.flag->transform());
       },
       3,
       {{crateCollider, car}, {c.flagCollider.get(), car}, {labelCollider, car}}},
      {"an object with no collider below it",
       [&] { pole.transform().setParent(&c.car->transform()); },
       0,
       {{c.front.get(), car}}},
      {"a moved object destroyed before the step",
       [&] {
         // Attaching a newly added collider is not counted as a recheck, and the move still
         // pending for the destroyed object must be dropped, hence 0.
         GameObject& gone = GameObject::Create(engine_.context(), "Gone");
         gone.addComponent<BoxCollider>();
         gone.transform().setParent(&c.car->transform());
         GameObject::DestroyImmediate(&gone);
       },
       0,
       {{c.back.get(), car}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The counter only grows, so each case compares the difference across its own move and step.
    const uint64_t before = engine_.physics().attachmentRechecks();
    test.move();
    steps(1);
    EXPECT_EQ(engine_.physics().attachmentRechecks() - before, test.checks);
    for (const auto& [collider, body] : test.attached) {
      EXPECT_EQ(collider->attachedRigidbody(), body) << collider->gameObject().path();
    }
  }
  EXPECT_EQ(car->primaryCollider(), c.front.get()) << "no move handed the body to another";
}

}  // namespace
}  // namespace engine::physics::test
