// The player: playing at once, cross-fades at fixed speed and fixed duration, time and
// replay, blending with the rest pose, missing nodes, and steady play without allocation.
#include "engine/anim/AnimationPlayer.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/support/AllocationCounter.h"

namespace engine::anim {
namespace {

// Drives an AnimationPlayer through whole engine frames and reads back the state weights and times
// and the pose of one node. The fixture supplies a Passenger with a Hips child whose rest position
// differs from the places the clips put it, so x() shows which clips, or how much of the rest
// pose, make up the result. Most clips come from Hold and stay constant, which turns x into a
// plain weighted average. Frames last 1/60 s, so frame counts stand for times: 30 frames are half
// a second. The last test builds many players of its own and counts allocations.
constexpr float kFrame = 1.0f / 60.0f;

// Leaves the interpolation at its default; a test that wants another sets it on the returned
// curve.
AnimationCurve Curve(std::string path, CurveProperty property,
                     std::vector<std::pair<float, Vec3>> keys) {
  AnimationCurve c;
  c.path = std::move(path);
  c.property = property;
  for (auto& [t, v] : keys) c.keys.push_back({t, v});
  return c;
}

// A clip holding one node at a fixed place (and optionally a fixed rotation).
std::shared_ptr<AnimationClip> Hold(const std::string& name, float x, float yawDegrees = 0) {
  // A single key at time 0 holds its value at every time, so the clip's own clock has no effect on
  // the pose and only the weights can change it.
  return AnimationClip::Create(name, 1, true,
                               {Curve("Hips", CurveProperty::Position, {{0, {x, 0, 0}}}),
                                Curve("Hips", CurveProperty::Rotation, {{0, {0, yawDegrees, 0}}})});
}

// Degrees between a rotation and a turn of `yaw` degrees about Y, whatever the signs.
float DegreesFromYaw(const Quat& q, float yaw) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the doubling: 90 degrees apart gives 0.707, an arc cosine of 45 and a result of 90. Capping at
  // 1 matters because rounding could push the product just above it, and acos would then return
  // NaN.
  const float d = std::abs(glm::dot(glm::normalize(q), EulerDegrees({0, yaw, 0})));
  return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

class AnimationPlayerTest : public ::testing::Test {
 protected:
  AnimationPlayerTest() {
    engine_.scenes().createScene("Main");
    GameObject& owner = GameObject::Create(engine_.context(), "Passenger");
    hips_ = &GameObject::Create("Hips", owner.transform()).transform();
    hips_->setLocalPosition({10, 0, 0});  // the rest pose
    player_ = &owner.addComponent<AnimationPlayer>();
  }
  float x() const { return hips_->localPosition().x; }

  Engine engine_;
  // Both point at objects in the engine's scene and are set by the constructor; the fixture does
  // not own them.
  Transform* hips_ = nullptr;
  AnimationPlayer* player_ = nullptr;
};

TEST_F(AnimationPlayerTest, LoopingClipsWrapAndOthersHoldTheirLastPose) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    const auto slide = AnimationClip::Create(
        loop ? "SlideLoop" : "SlideOnce", 1, loop,
        {Curve("Hips", CurveProperty::Position, {{0, {0, 0, 0}}, {1, {1, 0, 0}}})});
    AnimationState& s = player_->Play(slide);
    // 66 frames pass the end of the one-second clip by 0.1 s: the loop wraps to 0.1, the other
    // stays at 1.
    engine_.runFrames(66);  // 1.1 s
    EXPECT_NEAR(s.time(), loop ? 0.1f : 1.0f, 1e-3f);
    EXPECT_NEAR(x(), loop ? 0.1f : 1.0f, 1e-3f);
    EXPECT_TRUE(player_->isPlaying(*slide)) << "a finished clip holds, it does not stop";
  }
}

TEST_F(AnimationPlayerTest, PlayAtOnceStopsTheOthersAndRewindsThem) {
  const auto idle = Hold("Idle", 1), walk = Hold("Walk", 2);
  AnimationState& idleState = player_->Play(idle);
  engine_.runFrames(10);
  EXPECT_EQ(x(), 1);
  AnimationState& walkState = player_->Play(walk);
  EXPECT_EQ(player_->current(), &walkState);
  EXPECT_EQ(walkState.weight(), 1);
  // Read before another frame runs: the stop and the rewind happen inside Play itself.
  EXPECT_EQ(idleState.weight(), 0);
  EXPECT_EQ(idleState.time(), 0);
  EXPECT_FALSE(player_->isPlaying(*idle));
  engine_.runFrame();
  EXPECT_EQ(x(), 2) << "no blend with the stopped clip";
  // A duration of 0 is the same switch.
  player_->Play(idle, 0, FadeMode::FixedSpeed);
  engine_.runFrame();
  EXPECT_EQ(x(), 1);
  EXPECT_FALSE(player_->isPlaying(*walk));
}

TEST_F(AnimationPlayerTest, FixedSpeedFadeMovesWeightsAtOnePerDurationSoAPartialFadeArrivesSooner) {
  const auto a = Hold("A", 0, 350), b = Hold("B", 2, -10);
  AnimationState& sa = player_->Play(a);
  engine_.runFrame();
  AnimationState& sb = player_->Play(b, 1.0f);
  // Half of the one-second fade: both weights are 0.5, and x is 0.5 * 0 + 0.5 * 2 = 1.
  engine_.runFrames(30);
  EXPECT_NEAR(sa.weight(), 0.5f, 1e-4f);
  EXPECT_NEAR(sb.weight(), 0.5f, 1e-4f);
  EXPECT_NEAR(x(), 1.0f, 1e-4f);
  // 350 and -10 degrees are one orientation whose quaternions have opposite signs: blended in
  // one hemisphere they stay that orientation.
  EXPECT_LT(DegreesFromYaw(hips_->localRotation(), -10), 0.1f);

  engine_.runFrames(30 - 6);  // B at 0.9, A at 0.1
  // Back to A: from 0.1 it needs 0.9 s, not a whole second.
  player_->Play(a, 1.0f);
  // 0.9 s is 54 frames, so after 53 A is at about 0.983 and B is still playing.
  engine_.runFrames(53);
  EXPECT_LT(sa.weight(), 1);
  EXPECT_TRUE(player_->isPlaying(*b));
  // Two frames rather than one, so that rounding in the summed weights cannot leave the fade just
  // short. The exact comparison below also shows that the weight is clamped at 1.
  engine_.runFrames(2);
  EXPECT_EQ(sa.weight(), 1);
  EXPECT_FALSE(player_->isPlaying(*b)) << "faded out: stopped";
  EXPECT_EQ(sb.time(), 0) << "and rewound";
  EXPECT_EQ(x(), 0);
}

TEST_F(AnimationPlayerTest, FixedDurationFadeTakesTheDurationWhereverItStarts) {
  const auto a = Hold("A", 0), b = Hold("B", 2);
  AnimationState& sa = player_->Play(a);
  AnimationState& sb = player_->Play(b, 1.0f);
  engine_.runFrames(24);  // B at 0.4, A at 0.6
  player_->Play(a, 0.5f, FadeMode::FixedDuration);
  engine_.runFrames(15);  // half of 0.5 s: halfway from 0.6 to 1 and from 0.4 to 0
  EXPECT_NEAR(sa.weight(), 0.8f, 1e-3f);
  EXPECT_NEAR(sb.weight(), 0.2f, 1e-3f);
  // 29 of the 30 frames are done, so B must still be playing; the two frames after this cross the
  // end.
  engine_.runFrames(14);
  EXPECT_TRUE(player_->isPlaying(*b));
  engine_.runFrames(2);
  EXPECT_EQ(sa.weight(), 1);
  EXPECT_FALSE(player_->isPlaying(*b));
}

// Walk's fade-out begins at its own target of 0, so no later frame would see its weight arrive
// there. It must therefore count as stopped straight away; left playing, it would have run on for
// 0.5 s by the time it is played again.
TEST_F(AnimationPlayerTest, AStateStartedAndFadedOutWithinOneFrameStops) {
  const auto walk = Hold("Walk", 1), idle = Hold("Idle", 2);
  player_->Play(idle);
  player_->Play(walk, 0.2f);  // starts at weight 0 ...
  player_->Play(idle, 0.2f);  // ... and is sent back to 0 before it moved
  EXPECT_FALSE(player_->isPlaying(*walk));
  engine_.runFrames(30);
  EXPECT_EQ(player_->Play(walk, 0.2f).time(), 0.0f) << "a later play starts from the beginning";
}

// With no other clip playing, the rest pose fills the missing weight: x is 0.5 * 20 + 0.5 * 10 =
// 15, and the yaw is halfway from 0 to 90 degrees.
TEST_F(AnimationPlayerTest, FadingInFromNothingBlendsWithTheRestPose) {
  const auto turn = Hold("Turn", 20, 90);
  player_->Play(turn, 1.0f);
  engine_.runFrames(30);
  EXPECT_NEAR(x(), 15, 1e-3f);
  EXPECT_LT(DegreesFromYaw(hips_->localRotation(), 45), 0.1f);
}

TEST_F(AnimationPlayerTest, SetTimeAndReplayingTheCurrentClipKeepItsTime) {
  const auto slide = AnimationClip::Create(
      "Slide", 1, true, {Curve("Hips", CurveProperty::Position, {{0, {0, 0, 0}}, {1, {1, 0, 0}}})});
  const auto other = Hold("Other", 5);
  AnimationState& s = player_->Play(slide);
  // The next frame advances from the time set here and poses the node at the new time, hence 0.5
  // plus one frame in both checks.
  s.setTime(0.5f);
  engine_.runFrame();
  EXPECT_NEAR(s.time(), 0.5f + kFrame, 1e-5f);
  EXPECT_NEAR(x(), 0.5f + kFrame, 1e-5f);
  const float before = s.time();
  player_->Play(slide);
  EXPECT_EQ(s.time(), before);
  // Asking for a fade to the clip that already plays at full weight must not restart it or lower
  // its weight.
  player_->Play(slide, 0.3f, FadeMode::FixedSpeed);
  EXPECT_EQ(s.time(), before);
  EXPECT_EQ(s.weight(), 1);
  // At double speed one frame adds 2/60 s. The time is then about 0.55, still clear of the wrap at
  // 1.
  s.setSpeed(2);
  engine_.runFrame();
  EXPECT_NEAR(s.time(), before + 2 * kFrame, 1e-5f);
  // Once stopped, playing it again starts over.
  player_->Play(other);
  // The player keeps one state per clip, so the earlier reference stays valid and shows the
  // rewind.
  EXPECT_EQ(&player_->Play(slide), &s);
  EXPECT_EQ(s.time(), 0);
}

TEST_F(AnimationPlayerTest, AMissingPathWarnsOnceAndTheOtherCurvesStillPlay) {
  // The curve with the missing node comes first, so a player that gave up at it would never apply
  // the position curve behind it.
  const auto clip =
      AnimationClip::Create("Tailed", 1, true,
                            {Curve("Hips/Tail", CurveProperty::Rotation, {{0, {0, 30, 0}}}),
                             Curve("Hips", CurveProperty::Position, {{0, {3, 0, 0}}})});
  LogCapture log;
  // The clip is started again on each pass after a fade to another one, and once more after the
  // loop: four plays that may warn only once between them.
  for (int i = 0; i < 3; ++i) {
    player_->Play(clip);
    player_->Play(Hold("Other", 1), 0.2f);
    engine_.runFrames(20);
  }
  player_->Play(clip);
  engine_.runFrame();
  EXPECT_EQ(x(), 3);
  int warnings = 0;
  for (const std::string& line : log.lines())
    if (line.find("Hips/Tail") != std::string::npos) {
      ++warnings;
      EXPECT_NE(line.find("Tailed"), std::string::npos) << line;
    }
  EXPECT_EQ(warnings, 1);
}

// Everything that may allocate happens before the counter exists: building the rigs, creating the
// clips, the first Play of each clip on each player, and one frame. Switching clips, fading and
// posing after that must reuse what is there.
TEST_F(AnimationPlayerTest, SteadyPlayOfManyPassengersAllocatesNothing) {
  std::vector<std::shared_ptr<AnimationClip>> clips;
  for (int c = 0; c < 3; ++c) {
    std::vector<AnimationCurve> curves;
    for (const char* path : {"Hips", "Hips/ArmL", "Hips/ArmR"}) {
      AnimationCurve curve = Curve(path, CurveProperty::Rotation,
                                   {{0, {0, 0, 0}}, {0.3f, {40, 0, 10.0f * c}}, {0.6f, {0, 0, 0}}});
      curve.interpolation = CurveInterpolation::Smooth;
      curves.push_back(curve);
    }
    // Its last key lies at 0.3 s in a clip of 0.6 s, so the second half of each pass holds that
    // key.
    curves.push_back(
        Curve("Hips", CurveProperty::Position, {{0, {0, 1.6f, 0}}, {0.3f, {0, 1.8f, 0}}}));
    clips.push_back(
        AnimationClip::Create("Clip" + std::to_string(c), 0.6f, true, std::move(curves)));
  }
  std::vector<AnimationPlayer*> players;
  for (int i = 0; i < 25; ++i) {
    GameObject& p = GameObject::Create(engine_.context(), "P");
    Transform& hips = GameObject::Create("Hips", p.transform()).transform();
    GameObject::Create("ArmL", hips);
    GameObject::Create("ArmR", hips);
    players.push_back(&p.addComponent<AnimationPlayer>());
    for (const auto& clip : clips) players.back()->Play(clip);  // binds every clip once
  }
  engine_.runFrame();
  test::AllocationCounter counter;
  for (int round = 0; round < 6; ++round) {
    for (size_t i = 0; i < players.size(); ++i) {
      // Each player moves to the next clip every round: player 0 goes through clips 0, 1, 2, 0, 1,
      // 2. The fades thus use every clip, and both modes are used in turn.
      const auto& clip = clips[(i + static_cast<size_t>(round)) % clips.size()];
      if (round % 2 == 0) {
        // Spreads the players over 0 to 0.24 s, so that they do not all sample the same part of a
        // clip together.
        players[i]->Play(clip, 0.25f, FadeMode::FixedSpeed).setTime(0.01f * static_cast<float>(i));
      } else {
        players[i]->Play(clip, 0.25f, FadeMode::FixedDuration);
      }
    }
    // 20 frames last longer than the 0.25 s fade, which needs 15, so the count covers the end of
    // each fade and the stop of the old clip as well.
    engine_.runFrames(20);
  }
  EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace engine::anim
