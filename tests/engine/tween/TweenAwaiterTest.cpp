/*
 * Lets coroutines await tweens and checks when they resume: in the frame of completion, inside a
 * kill, or at once if the tween is already gone. The helper records the frame number on resuming,
 * so a value of -1 left by the test means that it never resumed.
 */
#include "engine/tween/TweenAwaiter.h"

#include <gtest/gtest.h>

#include "engine/assembly/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine::tween {
namespace {

// `clock` and `resumedAt` are references and must outlive the task; the tween handle is taken by
// value and kept in the frame.
task::Task<> AwaitAndRecord(const Time& clock, Tween tween, int64_t& resumedAt,
                            Tween* result = nullptr) {
  Tween t = co_await tween;
  if (result) *result = t;
  resumedAt = clock.frameCount();
}

class TweenAwaiterTest : public ::testing::Test {
 protected:
  TweenAwaiterTest() { engine_.scenes().createScene("Main"); }
  Tween floatTween(float duration) {
    return To(
        engine_.tweens(), [this] { return value_; }, [this](float v) { value_ = v; }, 1.0f,
        duration);
  }
  Engine engine_;
  float value_ = 0;
};

TEST_F(TweenAwaiterTest, ResumesInTheFrameTheTweenCompletesWithTheTween) {
  const Tween tween = floatTween(0.5f);
  int64_t resumedAt = -1;
  Tween result;
  task::Task<> task = AwaitAndRecord(engine_.time(), tween, resumedAt, &result);
  // The tween lasts 0.5 s, which is 30 frames of 1/60 s; after 29 it must still be waiting.
  engine_.runFrames(29);
  EXPECT_FALSE(task.IsDone());
  engine_.runFrame();
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(resumedAt, 30);
  EXPECT_TRUE(result == tween);
}

TEST_F(TweenAwaiterTest, AKilledOrFinishedTweenDoesNotLeaveTheTaskHanging) {
  int64_t resumedAt = -1;
  Tween tween = floatTween(1);
  task::Task<> killed = AwaitAndRecord(engine_.time(), tween, resumedAt);
  engine_.runFrames(3);
  tween.Kill();
  EXPECT_TRUE(killed.IsDone()) << "resumed by the kill, inline";
  EXPECT_EQ(resumedAt, 3);

  // The handle names a tween that was killed above, so the await goes straight through, and the
  // task is done when the call returns.
  task::Task<> gone = AwaitAndRecord(engine_.time(), tween, resumedAt);
  EXPECT_TRUE(gone.IsDone()) << "nothing to wait for";
}

TEST_F(TweenAwaiterTest, CancellingTheWaitingTaskWithdrawsItFromTheTween) {
  int64_t resumedAt = -1;
  Tween tween = floatTween(0.2f);
  int completions = 0;
  {
    task::Task<> waiting = AwaitAndRecord(engine_.time(), tween, resumedAt);
    // Added after the task began to wait, so the tween holds both; withdrawing the task must leave
    // this callback in place.
    tween.OnComplete([&] { ++completions; });
  }  // destroyed while suspended
  // The tween needs 12 frames for its 0.2 s, so 20 leave room for a late resume to show.
  engine_.runFrames(20);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(resumedAt, -1);
}

}  // namespace
}  // namespace engine::tween
