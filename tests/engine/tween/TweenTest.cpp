/*
 * Drives tweens and sequences through a real engine and checks values, completion frames and
 * handle states after a known number of frames. Tweens are made in a manager, read their start
 * value when they begin, write through setters as frames run and then complete, calling their
 * callbacks. Handles can be copied freely and turn inactive once their tween is gone. Expected
 * values follow from frames of 1/60 s and, in most tests, linear easing: 30 frames of a one-second
 * tween give one half. Transform tweens, sequences, failures, record reuse and allocation are
 * covered as well.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/AllocationCounter.h"

namespace engine::tween {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

float AngleBetween(const Quat& a, const Quat& b) {
  // A rotation and its negated quaternion are the same turn, hence the absolute value. The minimum
  // keeps rounding from pushing the input of acos above 1, which would give NaN. The dot product
  // is the cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
  return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { engine_.scenes().createScene("Main"); }
  int64_t frame() { return engine_.time().frameCount(); }
  // Both lambdas hold a reference to `value`, so it must outlive the tween. Linear easing makes
  // the value a plain share of the elapsed time.
  Tween floatTween(float& value, float end, float duration) {
    return To(
               engine_.tweens(), [&value] { return value; }, [&value](float v) { value = v; }, end,
               duration)
        .SetEase(Ease::Linear);
  }
  Engine engine_;
};

// A completion flight: move 0.5 s, turn 1 s and zoom 0.8 s after 0.2 s, started together.
TEST_F(TweenTest, SequenceOfJoinedTweensCompletesWhenTheLongestEndsAtExactlyOneSecond) {
  GameObject& cameraObject = GameObject::Create(engine_.context(), "Camera");
  Transform& camera = cameraObject.transform();
  Camera& lens = cameraObject.addComponent<Camera>();
  lens.setOrthographicSize(5);
  const Vec3 target{10, 20, 30};
  const Quat turn = EulerDegrees({30, 45, 0});
  Sequence flight = Sequence::Create(engine_.tweens());
  flight.Join(DOMove(camera, target, 0.5f).SetEase(Ease::InOutSine));
  flight.Join(DORotateQuaternion(camera, turn, 1.0f).SetEase(Ease::OutCubic));
  flight.Join(To(
                  engine_.tweens(), [&lens] { return lens.orthographicSize(); },
                  [&lens](float size) { lens.setOrthographicSize(size); }, 8.0f, 0.8f)
                  .SetTarget(&lens)
                  .SetDelay(0.2f));
  int64_t completedAt = -1;
  flight.OnComplete([&] { completedAt = frame(); });
  // All three start at 0, as joins in an empty sequence do, so the length is the largest of 0.5,
  // 1.0 and 0.2 + 0.8, the delay being part of the child's length.
  EXPECT_FLOAT_EQ(flight.Duration(), 1.0f);

  // Twelve frames are 0.2 s, exactly the zoom's delay, so its first change can come in the next
  // frame at the earliest.
  engine_.runFrames(12);
  EXPECT_EQ(lens.orthographicSize(), 5) << "the zoom waits for its delay";
  // Thirty frames in total, 0.5 s: the move has arrived while the turn is halfway through its
  // time.
  engine_.runFrames(18);
  ExpectNear(camera.position(), target);
  EXPECT_GT(AngleBetween(camera.rotation(), turn), 1.0f) << "still turning";
  engine_.runFrames(29);
  EXPECT_EQ(completedAt, -1) << "not at 59 frames";
  engine_.runFrame();
  EXPECT_EQ(completedAt, 60) << "60 frames of 1/60 s";
  EXPECT_NEAR(AngleBetween(camera.rotation(), turn), 0, 1e-2);
  EXPECT_FLOAT_EQ(lens.orthographicSize(), 8.0f);
  EXPECT_FALSE(flight.IsActive()) << "auto-killed";
}

TEST(TweenTimeline, PlacesChildrenByAppendJoinInsertAndIntervals) {
  // Each child is a 0.5 s linear float tween; where it starts shows in its value.
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "A" append, "J" join, "I<s>" insert at s, "W<s>" interval
    std::vector<float> starts;       // expected start of each child, in order
    float duration;
  };
  // Starts and lengths follow from the 0.5 s children. With "A", "W0.25", "A" the first child ends
  // at 0.5, the interval at 0.75, and the second child runs from there to 1.25. With "J" last, the
  // child starts at 0.5 beside the interval and ends at 1.0, past the interval's end. An insert at
  // 0.25 ends at 0.75 and does not shorten a sequence that already reaches 2.5.
  const Case cases[] = {
      {"appends follow each other", {"A", "A", "A"}, {0, 0.5f, 1.0f}, 1.5f},
      {"join starts with the previous child", {"A", "A", "J"}, {0, 0.5f, 0.5f}, 1.0f},
      {"join in an empty sequence starts at 0", {"J", "J"}, {0, 0}, 0.5f},
      {"insert places anywhere, even past the end", {"A", "I2", "I0.25"}, {0, 2, 0.25f}, 2.5f},
      {"an interval delays what follows", {"A", "W0.25", "A"}, {0, 0.75f}, 1.25f},
      {"join after an interval starts with the interval", {"A", "W0.25", "J"}, {0, 0.5f}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    // Sized in full beforehand: the tweens keep references to the elements, which growing the
    // vector would invalidate.
    std::vector<float> values(c.starts.size(), 0);
    Sequence seq = Sequence::Create(engine.tweens());
    // Counts children, not steps, since an interval makes no tween and has no entry in `starts`.
    size_t next = 0;
    for (const std::string& step : c.steps) {
      if (step[0] == 'W') {
        seq.AppendInterval(std::stof(step.substr(1)));
        continue;
      }
      float& v = values[next++];
      Tween t = To(
                    engine.tweens(), [&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f)
                    .SetEase(Ease::Linear);
      if (step == "A") seq.Append(t);
      if (step == "J") seq.Join(t);
      if (step[0] == 'I') seq.Insert(std::stof(step.substr(1)), t);
    }
    EXPECT_FLOAT_EQ(seq.Duration(), c.duration);
    // Sample at 1/60 s: a child starting at s reads (time - s) / 0.5 while it plays.
    for (int f = 1; f <= 200; ++f) {
      engine.runFrame();
      const float time = static_cast<float>(f) / 60.0f;
      for (size_t i = 0; i < values.size(); ++i) {
        // The clamp covers the time before the start, which reads 0, and after the end, which
        // reads 1. At frame 45, 0.75 s, a child that started at 0.5 reads 0.25 / 0.5 = 0.5. The
        // 200 frames, over 3.3 s, outlast the longest case of 2.5 s.
        const float expected = std::clamp((time - c.starts[i]) / 0.5f, 0.0f, 1.0f);
        ASSERT_NEAR(values[i], expected, 1e-3) << "child " << i << " at " << time << " s";
      }
    }
  }
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextFrameNeverInsideTheCall) {
  float value = 0;
  int completions = 0;
  // No frame runs inside the call, so neither the setter nor the callback may have been used when
  // the next two checks look.
  floatTween(value, 1, 0).OnComplete([&] { ++completions; });
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(value, 0);
  engine_.runFrame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(value, 1);

  // Made during a frame (before the Tweens phase): still the next frame, not this one.
  int64_t completedAt = -1;
  auto& maker = GameObject::Create(engine_.context(), "Maker");
  struct MakeOnUpdate : Component {
    std::function<void()> make;
    void Update() override {
      // Empties `make` before calling it, so the tween is made in one frame only and not again in
      // the next `Update`.
      if (make) std::exchange(make, nullptr)();
    }
  };
  maker.addComponent<MakeOnUpdate>().make = [&] {
    floatTween(value, 2, 0).OnComplete([&] { completedAt = frame(); });
  };
  engine_.runFrame();
  EXPECT_EQ(completedAt, -1);
  engine_.runFrame();
  // Frame 1 was used above, frame 2 made the tween in `Update`, and frame 3 completes it.
  EXPECT_EQ(completedAt, 3);
}

TEST_F(TweenTest, DelayComesFirstAndStartValuesAreReadWhenItEnds) {
  float value = 0;
  // The delay is added to the duration: 0.5 s of waiting and 1 s of movement, 90 frames in all.
  Tween t = floatTween(value, 10, 1.0f).SetDelay(0.5f);
  engine_.runFrames(15);
  value = 4;  // changed during the delay: the tween starts from here
  engine_.runFrames(15);
  EXPECT_FLOAT_EQ(value, 4) << "start of the tween proper";
  // Half of the movement's second has passed, so the value is halfway from 4 to 10, which is 7.
  engine_.runFrames(30);
  EXPECT_NEAR(value, 7, 1e-3);
  engine_.runFrames(30);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCallbacksUnlessAskedToComplete) {
  float a = 0, b = 0;
  int aDone = 0, bDone = 0;
  Tween ta = floatTween(a, 1, 1).OnComplete([&] { ++aDone; });
  Tween tb = floatTween(b, 1, 1).OnComplete([&] { ++bDone; });
  engine_.runFrames(30);
  ta.Kill();
  // With `true` the tween jumps to its end value and runs its completion callbacks inside this
  // call, although half its time is left.
  tb.Kill(true);
  EXPECT_NEAR(a, 0.5f, 1e-3) << "left where it was";
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(b, 1) << "jumped to the end";
  EXPECT_EQ(bDone, 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  engine_.runFrames(60);
  EXPECT_NEAR(a, 0.5f, 1e-3);
  // The handle is dead by now, so neither call may move `a` or run its callback.
  ta.Restart();
  ta.Kill(true);
  EXPECT_EQ(aDone, 0) << "calls on a killed tween do nothing";
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndPlaysTheWholeDurationFromThatFrame) {
  Transform& t = GameObject::Create(engine_.context(), "Box").transform();
  int64_t completedAt = -1;
  // Without auto-kill the finished tween stays in the manager, so its state can be read and it can
  // be restarted after completing.
  Tween move = DOLocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
  move.OnComplete([&] { completedAt = frame(); });
  engine_.runFrames(30);
  ExpectNear(t.localPosition(), {5, 0, 0});
  move.Restart();
  // Restarting writes the start value at once, without waiting for the next frame.
  ExpectNear(t.localPosition(), {0, 0, 0}, 1e-5f);
  EXPECT_TRUE(move.IsPlaying());
  engine_.runFrames(60);
  // Restarted after frame 30, it needs its full 60 frames again: 30 + 60 = 90, and the later
  // restart gives 90 + 60 = 150.
  EXPECT_EQ(completedAt, 90);
  EXPECT_TRUE(move.IsActive()) << "auto-kill off keeps it";
  EXPECT_TRUE(move.IsComplete());
  EXPECT_FALSE(move.IsPlaying());
  move.Restart();
  engine_.runFrames(60);
  EXPECT_EQ(completedAt, 150) << "and it can play again";
}

TEST_F(TweenTest, PausedTweensHoldAndUnscaledOnesIgnoreTheTimeScale) {
  float scaled = 0, unscaled = 0, paused = 0;
  floatTween(scaled, 1, 1);
  // This one runs on unscaled time, so it moves on while the scale is 0.
  floatTween(unscaled, 1, 1).SetUpdate(true);
  Tween p = floatTween(paused, 1, 1);
  p.Pause();
  engine_.time().setTimeScale(0);
  engine_.runFrames(30);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.5f, 1e-3);
  EXPECT_EQ(paused, 0);
  EXPECT_FALSE(p.IsPlaying());
  engine_.time().setTimeScale(1);
  // The paused tween has lost nothing: it starts from 0 and reaches one half in the 30 frames that
  // follow.
  p.Play();
  engine_.runFrames(30);
  EXPECT_NEAR(paused, 0.5f, 1e-3);
}

TEST_F(TweenTest, CompletionCallbacksRunInOrderAndMayRemoveThemselvesOrOthers) {
  float v = 0;
  std::vector<std::string> log;
  // Kept after completing, because the second half of the test plays the same tween again.
  Tween t = floatTween(v, 1, 0.1f).SetAutoKill(false);
  // Declared before the callbacks, which capture them by reference. Both hold their real ids by
  // the time the tween completes, although `second` is assigned after the callback that reads it
  // was added.
  CallbackId second = 0, self = 0;
  t.OnComplete([&] { log.push_back("first"); });
  self = t.AddOnComplete([&] {
    log.push_back("self-removing");
    EXPECT_TRUE(t.RemoveOnComplete(self));
    EXPECT_TRUE(t.RemoveOnComplete(second));
    // A callback added while the callbacks run waits for the next completion, so it is missing
    // from the first log and present in the second.
    t.OnComplete([&] { log.push_back("added during the pass"); });
  });
  second = t.AddOnComplete([&] { log.push_back("removed before it ran"); });
  engine_.runFrames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "self-removing"}));
  log.clear();
  t.Restart();
  engine_.runFrames(6);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added during the pass"}));
  // The id was removed in the first pass, and removing it again reports false.
  EXPECT_FALSE(t.RemoveOnComplete(self));
}

TEST_F(TweenTest, CallbacksMayKillRestartAndMakeTweensDuringThePass) {
  float a = 0, b = 0, c = 0;
  Tween tb = floatTween(b, 1, 2);
  // An empty handle that the callback fills, so the test can follow the tween made inside the
  // pass.
  Tween tc;
  floatTween(a, 1, 0.5f).OnComplete([&] {
    tb.Kill();
    tc = floatTween(c, 1, 0.5f);
  });
  engine_.runFrames(30);
  EXPECT_FALSE(tb.IsActive());
  EXPECT_TRUE(tc.IsActive());
  EXPECT_EQ(c, 0) << "a tween made in the pass starts next frame";
  // The new tween first advances in frame 31 and needs 30 frames for its 0.5 s, so it ends exactly
  // at frame 60.
  engine_.runFrames(30);
  EXPECT_EQ(c, 1);
}

TEST_F(TweenTest, ACallbackOrSetterThatThrowsIsLoggedAndDroppedWhileTheOthersPlayOn) {
  LogCapture log;
  GameObject& box = GameObject::Create(engine_.context(), "Box");
  // A completion callback that throws: dropped alone, the next one still runs.
  float a = 0;
  bool laterRan = false;
  // The target gives the log message its "on Box"; the tween with the broken setter has no target,
  // and its message names none.
  floatTween(a, 1, 0.1f)
      .SetTarget(&box)
      .OnComplete([] { throw std::runtime_error("callback broke"); })
      .OnComplete([&] { laterRan = true; });
  // A setter that throws halfway: its tween goes; a sequence goes with its child.
  float b = 0;
  Tween broken = To(
                     engine_.tweens(), [&b] { return b; },
                     [&b](float v) {
                       // Throws before `b` is written, so `b` keeps the last value that was
                       // accepted, at most 0.5.
                       if (v > 0.5f) throw std::runtime_error("setter broke");
                       b = v;
                     },
                     1, 1)
                     .SetEase(Ease::Linear);
  float c = 0;
  floatTween(c, 1, 1);
  // Eighty frames are more than the second that the longest tweens here need, so the healthy one
  // can finish after the broken one was dropped.
  engine_.runFrames(80);
  EXPECT_TRUE(laterRan);
  EXPECT_TRUE(log.contains("the completion callback of a tween on Box threw: callback broke"));
  EXPECT_FALSE(broken.IsActive());
  EXPECT_LE(b, 0.5f);
  EXPECT_TRUE(log.contains("a getter or setter of a tween threw: setter broke; it is dropped"));
  EXPECT_EQ(c, 1) << "the other tween played to its end";
}

TEST_F(TweenTest, TransformTweensMoveTurnTheShortWayJumpAndSnap) {
  Transform& t = GameObject::Create(engine_.context(), "Box").transform();
  // 270 degrees about y is -90 degrees the short way: halfway is -45.
  DORotateQuaternion(t, glm::angleAxis(glm::radians(270.0f), kUp), 1).SetEase(Ease::Linear);
  engine_.runFrames(30);
  // Turning the long way would show +135 degrees here, which is half a turn away from -45.
  EXPECT_NEAR(AngleBetween(t.rotation(), glm::angleAxis(glm::radians(-45.0f), kUp)), 0, 1e-2);
  engine_.runFrames(30);

  Transform& jumper = GameObject::Create(engine_.context(), "Jumper").transform();
  DOLocalJump(jumper, {10, 0, 4}, 3, 1, 1).SetEase(Ease::Linear);
  engine_.runFrames(30);
  // Halfway, x and z are half of the target, and y is at the top of the jump, its full height of
  // 3.
  ExpectNear(jumper.localPosition(), {5, 3, 2}, 1e-3f);
  engine_.runFrames(15);
  // After 45 of 60 frames p is 0.75, and 4 * 0.75 * 0.25 = 0.75 of the height, which is 2.25.
  EXPECT_NEAR(jumper.localPosition().y, 3 * 0.75f, 1e-3) << "a parabola: 4 p (1 - p)";
  engine_.runFrames(15);
  ExpectNear(jumper.localPosition(), {10, 0, 4}, 1e-5f);

  Transform& snapper = GameObject::Create(engine_.context(), "Snapper").transform();
  // The last argument turns snapping on. Without it x would read 0.75 after 15 frames, and the
  // rounding check below would fail.
  DOMove(snapper, {3, -3, 1}, 1, true).SetEase(Ease::Linear);
  for (int i = 0; i < 60; ++i) {
    engine_.runFrame();
    const Vec3 p = snapper.position();
    ASSERT_EQ(p, glm::round(p)) << "frame " << i;
  }
  EXPECT_EQ(snapper.position(), Vec3(3, -3, 1));
}

TEST_F(TweenTest, JumpToALocalTargetLandsOnAMovingParent) {
  Transform& train = GameObject::Create(engine_.context(), "Train").transform();
  Transform& rider = GameObject::Create(engine_.context(), "Rider").transform();
  rider.setPosition({0, 0, -5});
  // The train is still at the origin, so the rider's local and world positions are the same when
  // the jump starts.
  rider.setParent(&train);
  DOLocalJump(rider, {0, 0, 0}, 2, 1, 0.5f);
  DOMove(train, {100, 0, 0}, 0.5f);
  engine_.runFrames(30);
  // Local zero is wherever the train is, so the rider must end at the train's final position,
  // having followed it through the whole jump.
  ExpectNear(rider.position(), {100, 0, 0}, 1e-3f);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
  GameObject& box = GameObject::Create(engine_.context(), "Box");
  int done = 0;
  Tween move = DOMove(box.transform(), {10, 0, 0}, 1).OnComplete([&] { ++done; });
  float owned = 0;
  // A plain value tween knows no object by itself; setting the target ties its life to the box, as
  // the move is tied to the box's transform.
  Tween linked = floatTween(owned, 1, 1).SetTarget(&box);
  engine_.runFrames(10);
  GameObject::Destroy(&box);
  engine_.runFrames(60);  // the transform is freed at the end of the frame
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(done, 0);
  // It had played 10 of 60 frames, about 0.17, and stopped there; playing on would have brought it
  // to 1.
  EXPECT_LT(owned, 0.5f);

  // Inside a sequence only that child stops; the others play on and the sequence ends.
  GameObject& a = GameObject::Create(engine_.context(), "A");
  GameObject& b = GameObject::Create(engine_.context(), "B");
  int seqDone = 0;
  Sequence seq = Sequence::Create(engine_.tweens());
  seq.Join(DOLocalJump(a.transform(), {0, 0, 5}, 1, 1, 0.5f));
  seq.Join(DOLocalJump(b.transform(), {0, 0, 5}, 1, 1, 0.5f));
  seq.OnComplete([&] { ++seqDone; });
  engine_.runFrames(10);
  GameObject::Destroy(&a);
  // With the 10 frames before, this is 40, past the sequence's 30. Losing one child must neither
  // hold up its completion nor cause a second one.
  engine_.runFrames(30);
  EXPECT_EQ(seqDone, 1);
  ExpectNear(b.transform().localPosition(), {0, 0, 5});
}

TEST_F(TweenTest, RecyclableTweensReuseTheirRecordsAndOldHandlesStayDead) {
  TweenManager& manager = engine_.tweens();
  float v = 0;
  // When a recyclable tween ends, its record goes to the manager's pool and not back to the heap.
  Tween first = floatTween(v, 1, 0.1f).SetRecyclable(true);
  engine_.runFrames(10);
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(manager.pooledCount(), 1u);
  const size_t allocated = manager.allocatedCount();
  for (int round = 0; round < 5; ++round) {
    // Made recyclable again each round, or the record would be freed at the end and the next round
    // would have to allocate.
    floatTween(v, 1, 0.1f).SetRecyclable(true);
    EXPECT_EQ(manager.pooledCount(), 0u) << "taken from the pool";
    // The old handle refers to the same record as the new tween, yet must not take it for its own.
    EXPECT_FALSE(first.IsActive()) << "a reused record is a new tween";
    engine_.runFrames(10);
  }
  EXPECT_EQ(manager.allocatedCount(), allocated);
  // A tween that is not recyclable frees its record (even one taken from the pool).
  floatTween(v, 1, 0.1f);
  engine_.runFrames(10);
  // The tween made above took the pooled record but was not marked recyclable, so the pool stays
  // empty after it ends.
  EXPECT_EQ(manager.pooledCount(), 0u);
  floatTween(v, 1, 0.1f);
  // The count is a running total: freeing the record did not lower it, so making a new one takes
  // it one above the earlier figure.
  EXPECT_EQ(manager.allocatedCount(), allocated + 1);
  EXPECT_EQ(manager.activeCount(), 1u);
}

TEST_F(TweenTest, SteadyPlayAllocatesNothing) {
  std::vector<Transform*> boxes;
  for (int i = 0; i < 8; ++i)
    boxes.push_back(&GameObject::Create(engine_.context(), "Box").transform());
  float v = 0;
  for (Transform* t : boxes) DOMove(*t, {5, 5, 5}, 10);
  Sequence seq = Sequence::Create(engine_.tweens());
  // The 10 s moves, the 5 s shake and the 8 s value tween all last longer than the 122 frames run
  // here, so nothing starts or ends while allocations are counted.
  seq.Append(DOShakePosition(*boxes[0], 5, {1, 1, 0})).Join(floatTween(v, 1, 8));
  engine_.runFrames(2);  // start values read, shake swings drawn
  test::AllocationCounter counter;
  engine_.runFrames(120);
  EXPECT_EQ(counter.count(), 0u);
}

TEST_F(TweenTest, SequenceMisuseIsRefusedAndChangesNothing) {
  float v = 0;
  Tween played = floatTween(v, 1, 1);
  // One frame is enough for `played` to have begun on its own, after which a sequence no longer
  // accepts it.
  engine_.runFrame();
  Sequence seq = Sequence::Create(engine_.tweens());
  seq.Append(played);  // already playing on its own
  seq.Append(seq);     // itself
  Tween child = floatTween(v, 1, 1);
  seq.Append(child);
  Sequence other = Sequence::Create(engine_.tweens());
  other.Append(child);  // already in a sequence
  // Only `child` was accepted. Had `played` been taken too, the length would be 2; `other` took
  // nothing and stays at 0.
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
  EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
  child.Kill();  // children go with their sequence only
  EXPECT_TRUE(child.IsActive());
  // Killing the sequence does end the child, which ignored the direct kill above.
  seq.Kill();
  EXPECT_FALSE(child.IsActive());
}

// Handles name a tween of one manager: another manager's tweens, even with the same slot
// and serial, are other tweens, and a handle outliving its manager reads as dead.
TEST_F(TweenTest, HandlesBelongToTheManagerThatMadeThemAndDieWithIt) {
  float mine = 0, theirs = 0;
  Tween kept;
  {
    // Runs on the same loop as the engine's manager, so `runFrames` advances the tweens of both.
    // It is destroyed at the end of this block, before the engine.
    TweenManager other(engine_.loop());
    Tween m = floatTween(mine, 1, 0.5f);
    Tween t = To(
                  other, [&theirs] { return theirs; }, [&theirs](float v) { theirs = v; }, 1, 0.5f)
                  .SetEase(Ease::Linear);
    EXPECT_FALSE(m == t) << "the first tween of each manager";
    EXPECT_EQ(engine_.tweens().activeCount(), 1u);
    EXPECT_EQ(other.activeCount(), 1u);

    Sequence seq = Sequence::Create(engine_.tweens());
    seq.Append(t);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f) << "another manager's tween stays out";
    // Ends the tweens of this manager alone, among them the still empty sequence.
    engine_.tweens().KillAll();
    EXPECT_FALSE(m.IsActive());
    EXPECT_TRUE(t.IsActive());
    // Fifteen frames are 0.25 s, half of the tween's 0.5 s. The refused append has left it playing
    // by itself.
    engine_.runFrames(15);
    EXPECT_NEAR(theirs, 0.5f, 1e-3) << "it plays on its own";
    kept = t;
  }
  EXPECT_FALSE(kept.IsActive());
  // A dead handle answers with neutral values: no duration, and 0 in place of a callback id, as
  // nothing was added.
  EXPECT_EQ(kept.Duration(), 0.0f);
  EXPECT_EQ(kept.AddOnComplete([] {}), 0u);
  // Neither call may reach the destroyed manager or the setter, so `theirs` keeps the value it had
  // when the block ended.
  kept.Restart();
  kept.Kill(true);
  engine_.runFrame();
  EXPECT_NEAR(theirs, 0.5f, 1e-3) << "nothing touched it after its manager went";
}

}  // namespace
}  // namespace engine::tween
