// Trigger enter: once per overlap begin, to both sides, stream before callbacks; which pairs
// report; colliders that leave the world; deliveries that tear the world apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::physics::test {
namespace {

using Strings = std::vector<std::string>;

// Places boxes so that they overlap or stay apart, runs fixed steps and reads the order and number
// of lines in the shared log. Overlaps are found and delivered during a step, so a change made by
// a test shows in the log only after the next one. An object passed to listen() adds one line for
// its collider's stream and one for its component callback, so a begin between two such objects
// gives four lines and one with a single listener gives two. Tests clear the log between phases so
// that each check sees only its own begins.
class TriggerTest : public PhysicsFixture {};

TEST_F(TriggerTest, OncePerOverlapBeginToBothSidesStreamsFirst) {
  GameObject& station = box("Station", {0, 0, 0}, {2, 2, 2}, true, Body::None);
  GameObject& car = box("Car", {-10, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  listen(station);
  listen(car);

  steps(3);
  EXPECT_TRUE(log_.empty());

  // The car now spans x 0 to 1, inside the station's -1 to 1.
  car.transform().setPosition({0.5f, 0, 0});
  steps(1);
  // The order is part of the contract: code subscribed to either collider runs before
  // OnTriggerEnter on either object.
  EXPECT_EQ(log_, (Strings{"Station sees Car", "Car sees Station", "Station hears Car",
                           "Car hears Station"}))
      << "one begin: both streams, then both objects' components";

  log_.clear();
  car.transform().setPosition({-0.5f, 0.2f, 0});  // moved, still overlapping
  steps(20);
  EXPECT_TRUE(log_.empty()) << "staying inside is not a new begin";

  car.transform().setPosition({-10, 0, 0});
  steps(1);
  EXPECT_TRUE(log_.empty()) << "leaving reports nothing";
  car.transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(log_.size(), 4u) << "re-entering is a new begin";

  log_.clear();
  // Disabling must also forget the current overlap, or enabling the collider again would look like
  // a continued stay and report nothing.
  station.getComponent<Collider>()->setEnabled(false);
  steps(2);
  EXPECT_TRUE(log_.empty()) << "a disabled collider is out of the world";
  station.getComponent<Collider>()->setEnabled(true);
  steps(1);
  EXPECT_EQ(log_.size(), 4u) << "re-enabling while overlapping is a new begin";

  log_.clear();
  // No step sees the station gone, so comparing the overlaps of one step with those of the next
  // would miss this. Leaving the world has to drop the pair at that moment.
  station.setActive(false);
  station.setActive(true);  // out and back in between two steps
  steps(1);
  EXPECT_EQ(log_.size(), 4u) << "leaving and coming back between two steps is a new begin";
}

TEST_F(TriggerTest, ReportOnlyWhenOneIsATriggerAndOneHasABody) {
  struct Case {
    const char* what;
    bool triggerA;
    Body bodyA;
    bool triggerB;
    Body bodyB;
    bool reports;
  };
  // A pair needs at least one trigger and at least one body, in any combination: the trigger
  // itself may carry the body or the other side may. Two triggers count as long as one has a body,
  // while two solids stay silent even when both have one.
  const Case cases[] = {
      {"static trigger, static solid", true, Body::None, false, Body::None, false},
      {"static trigger, static trigger", true, Body::None, true, Body::None, false},
      {"kinematic trigger, static trigger", true, Body::Kinematic, true, Body::None, true},
      {"kinematic solid, static trigger", false, Body::Kinematic, true, Body::None, true},
      {"kinematic trigger, kinematic trigger", true, Body::Kinematic, true, Body::Kinematic, true},
      {"floating dynamic solid, static trigger", false, Body::Dynamic, true, Body::None, true},
      {"kinematic solid, static solid", false, Body::Kinematic, false, Body::None, false},
      {"dynamic solid, kinematic solid", false, Body::Dynamic, false, Body::Kinematic, false},
  };
  // Each pair far from the others, all in one world.
  float x = 0;
  for (const Case& c : cases) {
    // The case text starts both names, and each log line starts with its receiver's name, so a
    // line can be traced to its case. No text may therefore be the beginning of another.
    GameObject& a = box(std::string(c.what) + " A", {x, 0, 0}, {1, 1, 1}, c.triggerA, c.bodyA);
    // Shifted by 0.5 and 0.25, the unit boxes overlap without lying exactly on each other.
    GameObject& b =
        box(std::string(c.what) + " B", {x + 0.5f, 0.25f, 0}, {1, 1, 1}, c.triggerB, c.bodyB);
    listen(a);
    listen(b);
    x += 100;
  }
  steps(2);
  for (const Case& c : cases) {
    const auto mentions = std::count_if(log_.begin(), log_.end(), [&](const std::string& line) {
      // True only when the line starts with the text; searching from position 0 backwards allows
      // no later match.
      return line.rfind(c.what, 0) == 0;
    });
    // Four lines for a single begin. The second step would raise the count if staying inside were
    // reported again.
    EXPECT_EQ(mentions, c.reports ? 4 : 0) << c.what;
  }
}

TEST_F(TriggerTest, SwitchingSolidToTriggerAtRunTimeReportsTheOverlapAlreadyThere) {
  GameObject& station = box("Station", {0, 0, 0}, {2, 2, 2}, false, Body::None);
  GameObject& car = box("Car", {0, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  listen(station);
  listen(car);
  steps(2);
  EXPECT_TRUE(log_.empty()) << "two solids report nothing";
  // The boxes have overlapped for two steps already and do not move, so the begin has to come from
  // the change of kind alone.
  station.getComponent<Collider>()->setIsTrigger(true);
  steps(1);
  EXPECT_EQ(log_.size(), 4u);
}

// Every delivery runs after the overlaps are collected; a receiver may destroy, disable or
// deactivate what later deliveries name.
TEST_F(TriggerTest, DeliveriesMayDestroyAndDisableWhatLaterDeliveriesName) {
  // The station spans x -2 to 2 and holds all three cars, so a single step collects three begins
  // with it. The cars are solids and report nothing among themselves.
  GameObject& station = box("Station", {0, 0, 0}, {4, 2, 2}, true, Body::None);
  GameObject& first = box("First", {-1, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  GameObject& second = box("Second", {1, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  GameObject& third = box("Third", {0, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  listen(first);
  listen(second);
  listen(third);
  int heard = 0;
  Collider* stationCollider = station.getComponent<Collider>();
  // The station is not passed to listen(), so it writes no lines and this handler is its only
  // receiver.
  subscriptions_.push_back(stationCollider->TriggerEnter().Subscribe([&](Collider* other) {
    ++heard;
    // The first car heard goes at once; the others are switched off and deactivated.
    if (heard == 1) {
      // Which car comes first does not matter to the test; each of the three ways of leaving the
      // world is used once.
      GameObject::DestroyImmediate(&other->gameObject());
    } else if (heard == 2) {
      other->setEnabled(false);
    } else {
      other->gameObject().setActive(false);
    }
  }));
  steps(1);
  // All three arrive although the first car is destroyed in the middle of the deliveries, so
  // losing one receiver must not cut off the pairs after it.
  EXPECT_EQ(heard, 3);
  // Each car's own delivery in its pair came after the station's stream: none of them hears.
  for (const std::string& line : log_) EXPECT_EQ(line.find(" hears "), std::string::npos) << line;
  // Destroyed, disabled and deactivated colliders all stop counting, which leaves 1 of 4.
  EXPECT_EQ(engine_.physics().colliderCount(), 1u) << "only the station is left in the world";

  engine_.scenes().unloadScene("Main");
  EXPECT_EQ(engine_.physics().colliderCount(), 0u) << "an unloaded scene leaves the world";
  EXPECT_EQ(engine_.physics().overlapCount(), 0u);
}

TEST_F(TriggerTest, ColliderAndBodyMayBeAddedInEitherOrderAndChildCollidersJoinTheBody) {
  GameObject& station = box("Station", {0, 0, 0}, {2, 2, 2}, true, Body::None);
  listen(station);
  GameObject& colliderFirst = GameObject::Create(engine_.context(), "ColliderFirst");
  // The collider exists before its body here, while the parent below gets its body before the
  // child's collider is made.
  colliderFirst.addComponent<BoxCollider>();
  Rigidbody& late = colliderFirst.addComponent<Rigidbody>();
  late.setIsKinematic(true);
  GameObject& parent = GameObject::Create(engine_.context(), "Parent");
  parent.transform().setPosition({30, 0, 0});
  Rigidbody& parentBody = parent.addComponent<Rigidbody>();
  parentBody.setIsKinematic(true);
  GameObject& child = GameObject::Create("Child", parent.transform());
  BoxCollider& childCollider = child.addComponent<BoxCollider>();

  // Checked before any step: the links between colliders and bodies are made as components are
  // added.
  EXPECT_EQ(colliderFirst.getComponent<Collider>()->attachedRigidbody(), &late);
  EXPECT_EQ(late.primaryCollider(), colliderFirst.getComponent<Collider>());
  EXPECT_EQ(childCollider.attachedRigidbody(), &parentBody);
  // The child's collider is attached to this body, but it sits on another object and so does not
  // become primary.
  EXPECT_EQ(parentBody.primaryCollider(), nullptr) << "a body simulates its own object's collider";
  steps(1);
  EXPECT_EQ(log_, (Strings{"Station sees ColliderFirst", "Station hears ColliderFirst"}));

  log_.clear();
  // Only the parent is moved; the child has no offset of its own and its collider arrives at the
  // station with it.
  parent.transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(log_, (Strings{"Station sees Child", "Station hears Child"}))
      << "a child collider counts as having its parent's body";
}

TEST_F(TriggerTest, ReparentingMovesAColliderUnderItsNewParentsBody) {
  GameObject& station = box("Station", {0, 0, 0}, {2, 2, 2}, true, Body::None);
  listen(station);
  GameObject& car = box("Car", {30, 0, 0}, {1, 1, 1}, false, Body::Kinematic);
  // The flag lies inside the station from the start, so later only the missing body can explain
  // the silence.
  GameObject& flag = box("Flag", {0, 0, 0}, {1, 1, 1}, true, Body::None);
  steps(1);
  EXPECT_TRUE(log_.empty()) << "two triggers without a body report nothing";
  EXPECT_EQ(flag.getComponent<Collider>()->attachedRigidbody(), nullptr);

  // The flag keeps its world position while the car stays at x 30. Nothing moves, so gaining the
  // car's body is what turns the old overlap into a new begin.
  flag.transform().setParent(&car.transform());  // stays where it is, now on the car
  steps(1);
  EXPECT_EQ(flag.getComponent<Collider>()->attachedRigidbody(), car.getComponent<Rigidbody>());
  EXPECT_EQ(log_, (Strings{"Station sees Flag", "Station hears Flag"}));
}

}  // namespace
}  // namespace engine::physics::test
