/*
 * Checks how a passenger looks, moves, rides and returns, by running engine frames and reading
 * back its transform, animation player, rigidbody and child objects. Apart from the one loaded
 * from JSON, the passengers are copies of a shared template, posed before their first frame
 * because that frame records the place they later return to. Random choices are predicted rather
 * than avoided: a test copies the engine's generator before the call and then repeats the same
 * draws, in the same order, on the copy.
 */
#include "game/People.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/support/StationTestWorld.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using Game::MotionType;
using Game::People;

using stationtest::ExpectNear;
using stationtest::ExpectSameRotation;

class PeopleTest : public stationtest::StationTestWorld {
 protected:
  void SetUp() override {
    // The base fixture goes first because the stage scene is created in its engine.
    StationTestWorld::SetUp();
    stage_ = &engine_.scenes().createScene("Stage");
  }
  // A passenger copy of the shipped template at the root of the stage scene (or under
  // `parent`), placed before its first frame.
  People& Spawn(const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0),
                engine::Transform* parent = nullptr) {
    // A parented copy takes its place through the parent; only a root copy has to be told which
    // scene to join.
    GameObject& go = parent ? peopleTemplate_->Instantiate(parent)
                            : peopleTemplate_->Instantiate(nullptr, stage_);
    // The pose is in world space, so a parent's own offset doesn't shift the passenger.
    go.transform().setPositionAndRotation(position, rotation);
    return *go.getComponent<People>();
  }
  static engine::anim::AnimationPlayer& Player(const People& people) {
    return *people.transform()
                .find("Model")
                ->gameObject()
                .getComponent<engine::anim::AnimationPlayer>();
  }
  // Reads the look's own flag, so the answer doesn't depend on whether the passenger itself is
  // hidden.
  static bool LookActive(const People& people, int k) {
    return people.transform()
        .find("Model/Hips/Body/Look" + std::to_string(k))
        ->gameObject()
        .activeSelf();
  }
  // Burns draws until the next one is at least `min`, so a fade is long enough to watch.
  void NextDrawAtLeast(float min) {
    // The engine's generator is held by reference and the probe is a copy: probing peeks at the
    // next value without using it up, and only rejected values are consumed. On return the
    // accepted value is still the next one to be drawn. `min` must be below the top of the
    // generator's range, or the loop doesn't end.
    engine::Random& random = engine_.random();
    for (;;) {
      engine::Random probe = random;
      if (probe.value() >= min) return;
      random.value();
    }
  }

  engine::Scene* stage_ = nullptr;
};

TEST_F(PeopleTest, AvatarIndexShowsExactlyThatLook) {
  People& people = Spawn({0, 0, 0});
  struct Case {
    int index;
    int shown;  // -1: none
  };
  // The out-of-range indices 4 and -1 come straight after valid ones, so they must switch off a
  // look that was showing, not merely fail to switch one on.
  for (const Case& c :
       {Case{0, 0}, Case{3, 3}, Case{4, -1}, Case{1, 1}, Case{-1, -1}, Case{2, 2}}) {
    SCOPED_TRACE(c.index);
    people.AvatarIndex(c.index);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LookActive(people, k), k == c.shown) << "look " << k;
  }
}

TEST_F(PeopleTest, AnAuthoredAvatarIndexIsShownAsSoonAsTheSceneLoads) {
  // Every look authored active: only the authored index may stay so.
  engine::Scene& scene = LoadScene("Authored", R"({"objects": [
    {"name": "Walker", "id": "walker", "components": [
      {"type": "People", "_avatarIndex": 2, "_peoples": ["walker/L0", "walker/L1", "walker/L2", "walker/L3"],
       "_jumpDuration": 0.4, "_animationPlayer": "walker", "_idle": "PassengerIdle",
       "_walk": "PassengerWalk", "_dance": "PassengerDance"},
      {"type": "AnimationPlayer"}],
     "children": [{"name": "L0"}, {"name": "L1"}, {"name": "L2"}, {"name": "L3"}]}]})");
  GameObject& walker = Find(scene, "Walker");
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(walker.transform().find("L" + std::to_string(k))->gameObject().activeSelf(), k == 2)
        << k;
}

TEST_F(PeopleTest, ThePlaceToReturnToIsRecordedOnceAtTheFirstActivation) {
  GameObject& gimmicks = GameObject::Create("Gimmicks", stage_);
  // The parent sits away from the origin so that world and local places differ: world z = 41 is
  // local z = 1, and recording the local one would fail below.
  gimmicks.transform().setPosition({0, 0, 40});
  const Quat turned = engine::EulerDegrees({0, 30, 0});
  People& people = Spawn({3, 0, 41}, turned, &gimmicks.transform());
  EXPECT_FALSE(people.Mement().has_value()) << "nothing before the first frame";
  engine_.runFrame();
  ASSERT_TRUE(people.Mement().has_value());
  EXPECT_EQ(people.Mement()->Parent.get(), &gimmicks.transform());
  ExpectNear(people.Mement()->Position, {3, 0, 41}, "world position");
  ExpectSameRotation(people.Mement()->Rotation, turned, "world rotation");

  // Pose and parent both change before the passenger is hidden and shown again, so a second
  // recording on reactivation would show up as a different place.
  people.SetPositionAndRotation({9, 9, 9}, Quat(1, 0, 0, 0));
  people.SetParent(nullptr);
  people.Hide();
  engine_.runFrame();
  people.Show();
  engine_.runFrame();
  ExpectNear(people.Mement()->Position, {3, 0, 41}, "still the first place");
  EXPECT_EQ(people.Mement()->Parent.get(), &gimmicks.transform());
}

TEST_F(PeopleTest, ResetToStageBringsAHiddenRiderBackToItsPlace) {
  engine::Scene& game = engine_.scenes().createScene("Game");
  GameObject& train = GameObject::Create("TrainCar", &game);
  train.transform().setPositionAndRotation({50, 0, 0}, engine::EulerDegrees({0, 90, 0}));
  GameObject& gimmicks = GameObject::Create("Gimmicks", stage_);

  struct Case {
    const char* what;
    engine::Transform* parent;
  };
  for (const Case& c :
       {Case{"gimmick", &gimmicks.transform()}, Case{"station passenger", nullptr}}) {
    SCOPED_TRACE(c.what);
    // A new passenger for each case, since the place to return to is recorded only once per
    // passenger.
    People& people = Spawn({-4, 0, 12}, engine::EulerDegrees({0, 180, 0}), c.parent);
    // This frame records the place; without it ResetToStage would have nothing to go back to.
    engine_.runFrame();

    // Picked up: ring off, retagged, jumped onto the train, hidden, dancing at the end.
    people.HideRingEffect();
    people.Tag("PickUpPeople");
    people.SetParent(&train.transform());
    people.SetPositionAndRotation({50, 2, 3}, Quat(1, 0, 0, 0));
    people.SetMotion(MotionType::Dance);
    people.Hide();
    engine_.runFrame();
    // Guards the scene check below: had the passenger not left the stage's scene, finding it there
    // afterwards would prove nothing.
    ASSERT_EQ(people.gameObject().scene(), &game) << "rides in the train's scene";

    people.ResetToStage();
    engine_.runFrame();
    EXPECT_TRUE(people.gameObject().activeSelf());
    EXPECT_EQ(people.Tag(), "People");
    EXPECT_EQ(people.transform().parent(), c.parent);
    // Matters most for the passenger without a parent, whose null parent says nothing about which
    // scene it is in.
    EXPECT_EQ(people.gameObject().scene(), stage_) << "back in its stage";
    ExpectNear(people.Position(), {-4, 0, 12}, "position");
    ExpectSameRotation(people.transform().rotation(), engine::EulerDegrees({0, 180, 0}),
                       "rotation");
    const engine::anim::AnimationState* state = Player(people).current();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->clip().name(), "PassengerIdle");
  }
}

TEST_F(PeopleTest, MotionsGoThroughThePlayer) {
  People& people = Spawn({0, 0, 0});
  engine_.runFrame();
  engine::anim::AnimationPlayer& player = Player(people);
  engine::Random& random = engine_.random();

  // Dance: at once, at a random time of the clip.
  engine::Random probe = random;
  people.SetMotion(MotionType::Dance);
  engine::anim::AnimationState* dance = player.current();
  ASSERT_NE(dance, nullptr);
  EXPECT_EQ(dance->clip().name(), "PassengerDance");
  EXPECT_FLOAT_EQ(dance->weight(), 1.0f);
  // No frame has run since SetMotion, so the time is still the starting time.
  EXPECT_FLOAT_EQ(dance->time(), probe.range(0.0f, dance->length()));

  // None: the dance goes on, nothing drawn.
  const uint64_t draws = random.draws();
  people.SetMotion(MotionType::None);
  engine_.runFrame();
  EXPECT_EQ(player.current(), dance);
  EXPECT_TRUE(player.isPlaying(dance->clip()));
  EXPECT_EQ(random.draws(), draws);

  // Walk: a fixed-speed fade of a random length, then a random time.
  NextDrawAtLeast(0.3f);
  // Must come after NextDrawAtLeast, which advances the engine's generator.
  probe = random;
  people.SetMotion(MotionType::Walk);
  engine::anim::AnimationState* walk = player.current();
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->clip().name(), "PassengerWalk");
  // The order of these two draws is part of the check: fade length first, then start time, both
  // scaled by the clip's length. As the first draw is at least 0.3, the fade lasts at least 0.3 of
  // the clip.
  const float fade = probe.range(0.0f, walk->length());
  EXPECT_FLOAT_EQ(walk->time(), probe.range(0.0f, walk->length()));
  engine_.runFrame();
  EXPECT_GT(walk->weight(), 0.0f);
  EXPECT_LT(walk->weight(), 1.0f) << "still fading in over " << fade << " s";
  // Converts the fade to frames at 60 a second, with two spare for rounding: a fade of 0.5 s gives
  // 30 + 2 = 32 frames.
  engine_.runFrames(static_cast<int>(std::ceil(fade * 60)) + 2);
  EXPECT_FLOAT_EQ(walk->weight(), 1.0f);

  // Idle: a fade of 0 switches at once.
  people.SetMotion(MotionType::Idle);
  engine_.runFrame();
  engine::anim::AnimationState* idle = player.current();
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->clip().name(), "PassengerIdle");
  EXPECT_FLOAT_EQ(idle->weight(), 1.0f);
  // The outgoing clip must drop out in the same frame, not only the new one reach full weight.
  EXPECT_FLOAT_EQ(walk->weight(), 0.0f);
}

TEST_F(PeopleTest, GetOnAnimationJumpsToTheLocalTargetWithARandomisedDuration) {
  People& people = Spawn({0, 0, 0});
  engine_.runFrame();
  engine::Random probe = engine_.random();
  const Vec3 target{1.25f, 0.5f, 3.75f};  // not whole units: nothing may snap
  engine::tween::Tween jump = people.GetOnAnimation(target);
  // The random part adds up to 0.2 s: a draw of 0.5 lengthens the jump by 0.1 s.
  EXPECT_NEAR(jump.Duration(), people.JumpDuration() + 0.2f * probe.value(), 1e-5f);

  float highest = 0;
  // Ends on either condition, so a tween that stops being active on landing doesn't keep the loop
  // running.
  while (jump.IsActive() && !jump.IsComplete()) {
    engine_.runFrame();
    highest = std::max(highest, people.transform().localPosition().y);
  }
  ExpectNear(people.transform().localPosition(), target, "landed");
  // The height is sampled once a frame and can miss the very top of the arc, hence the 10 %
  // allowance.
  EXPECT_GT(highest, people.JumpPower() * 0.9f) << "one jump of the authored height";
}

TEST_F(PeopleTest, SlipAnimationPushesAlongThePassengersOwnAxes) {
  People& people = Spawn({0, 0, 0}, engine::EulerDegrees({0, 90, 0}));
  engine_.runFrame();
  engine::Rigidbody* body = people.gameObject().getComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());

  people.SlipAnimation();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity());
  ExpectNear(people.Power(), {0, 0, -5}, "(5, 0, 0) turned by the yaw of 90 degrees");
  engine_.runFrame();
  // Only the horizontal axes are checked, as gravity is now changing y as well.
  EXPECT_LT(body->velocity().z, -0.1f);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f);
}

TEST_F(PeopleTest, PoseParentAndRing) {
  GameObject& holder = GameObject::Create("Holder", stage_);
  holder.transform().setPositionAndRotation({10, 0, 0}, engine::EulerDegrees({0, 90, 0}));
  People& people = Spawn({2, 0, 2});
  engine_.runFrame();

  people.SetParent(&holder.transform());
  ExpectNear(people.Position(), {2, 0, 2}, "world pose kept");
  people.SetAngle({0, 45, 0});
  // The holder is already turned by 90 degrees, so a world yaw of 45 means a local yaw of -45;
  // setting the angle locally would give 135 here.
  ExpectSameRotation(people.transform().rotation(), engine::EulerDegrees({0, 45, 0}),
                     "world rotation, whatever the parent");

  GameObject& ring = people.transform().find("Ring")->gameObject();
  EXPECT_FALSE(ring.activeSelf()) << "hidden until a gimmick passenger waits";
  people.ShowRingEffect();
  EXPECT_TRUE(ring.activeSelf());
  // Taken by value before the frames run, so the comparison is with the scale the ring had when it
  // was shown.
  const Vec3 scale = ring.transform().localScale();
  engine_.runFrames(12);
  EXPECT_NE(ring.transform().localScale(), scale) << "the ring pulses";
  people.HideRingEffect();
  EXPECT_FALSE(ring.activeSelf());

  people.Destroy();
  engine_.runFrame();
  // The passenger was the holder's only child, so an empty list means it is gone from the
  // hierarchy.
  EXPECT_TRUE(holder.transform().children().empty());
}

}  // namespace
