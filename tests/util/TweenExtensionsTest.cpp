/*
 * Checks that a coroutine can wait for a tween: it resumes from among the tween's completion
 * callbacks and stays suspended when the tween is killed. Frames are run by hand at a sixtieth of
 * a second, so a tween of 0.25 seconds completes on frame 15.
 */
#include "util/TweenExtensions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::tween::Tween;

class TweenExtensionsTest : public ::testing::Test {
 protected:
  Tween floatTween(float duration) {
    return engine::tween::To(
        engine_.tweens(), [this] { return value_; }, [this](float v) { value_ = v; }, 1.0f,
        duration);
  }
  engine::Engine engine_;
  float value_ = 0;
};

// The log is held by reference across the suspension, so it must outlive the task; the tests
// declare it first.
engine::task::Task<> Await(Tween tween, std::vector<std::string>& log) {
  const Tween done = co_await TweenExtensions::GetAwaiter(tween);
  log.push_back(done == tween ? "resumed with the tween" : "resumed with another tween");
}

TEST_F(TweenExtensionsTest, CompletesWithTheTweenAfterTheCallbacksAlreadyThere) {
  std::vector<std::string> log;
  // Without this the tween would be killed on completion and could not be restarted below.
  Tween tween = floatTween(0.25f).SetAutoKill(false);
  tween.OnComplete([&] { log.push_back("earlier callback"); });
  engine::task::Task<> task = Await(tween, log);
  // Await has already run up to its co_await, so its callback sits between the two added here.
  tween.OnComplete([&] { log.push_back("later callback"); });
  engine_.runFrames(14);
  EXPECT_TRUE(log.empty());
  engine_.runFrame();
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(log, (std::vector<std::string>{"earlier callback", "resumed with the tween",
                                           "later callback"}));

  // The callback removed itself: a second completion runs only the others.
  log.clear();
  tween.Restart();
  engine_.runFrames(15);
  EXPECT_EQ(log, (std::vector<std::string>{"earlier callback", "later callback"}));
}

TEST_F(TweenExtensionsTest, AKilledTweenLeavesTheTaskPending) {
  std::vector<std::string> log;
  Tween tween = floatTween(0.25f);
  engine::task::Task<> task = Await(tween, log);
  tween.Kill();
  // Twice the tween's duration, so a completion would have shown.
  engine_.runFrames(30);
  EXPECT_FALSE(task.IsDone());
  EXPECT_TRUE(log.empty());
}

}  // namespace
