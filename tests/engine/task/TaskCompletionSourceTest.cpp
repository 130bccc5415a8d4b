/*
 * Completes sources while coroutines are waiting on them, then checks what those coroutines saw.
 * Each helper starts at once, suspends on a task taken from the source and reports through
 * references to the test's locals. Completion resumes the waiters inside the completing call, so
 * the checks can follow directly without running frames.
 */
#include "engine/task/TaskCompletionSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/task/Task.h"

namespace engine::task {
namespace {

Task<> Collect(Task<int> source, std::string name, std::vector<std::string>& log) {
  const int value = co_await std::move(source);
  log.push_back(name + "=" + std::to_string(value));
}

TEST(TaskCompletionSource, ResumesEveryAwaiterInlineInOrder) {
  TaskCompletionSource<int> source;
  std::vector<std::string> log;
  Task<> a = Collect(source.GetTask(), "a", log);
  Task<> b = Collect(source.GetTask(), "b", log);
  EXPECT_TRUE(log.empty());
  // Copies share one state: setting 5 through the copy resumes the waiters of the original and
  // makes later attempts on the original fail.
  TaskCompletionSource<int> copy = source;  // what a callback would capture
  copy.SetResult(5);
  EXPECT_EQ(log, (std::vector<std::string>{"a=5", "b=5"}));
  EXPECT_TRUE(a.IsDone() && b.IsDone());
  EXPECT_FALSE(source.TrySetResult(6));
  EXPECT_THROW(source.SetResult(6), std::logic_error);
  Task<int> late = source.GetTask();
  ASSERT_TRUE(late.IsDone());
  EXPECT_EQ(late.Result(), 5);
}

Task<> AwaitVoid(Task<> source, std::string& outcome) {
  try {
    co_await std::move(source);
    outcome = "done";
  } catch (const std::exception& e) {
    outcome = e.what();
  }
}

TEST(TaskCompletionSource, ExceptionsAndVoidResults) {
  TaskCompletionSource<> closed;
  TaskCompletionSource<> failed;
  std::string closedOutcome, failedOutcome;
  Task<> a = AwaitVoid(closed.GetTask(), closedOutcome);
  Task<> b = AwaitVoid(failed.GetTask(), failedOutcome);
  closed.SetResult();
  failed.SetException(std::make_exception_ptr(std::runtime_error("ad failed to show")));
  EXPECT_EQ(closedOutcome, "done");
  EXPECT_EQ(failedOutcome, "ad failed to show");
  EXPECT_FALSE(failed.TrySetResult());
  EXPECT_FALSE(closed.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
}

// Takes `other` by reference because the task it cancels is assigned after this coroutine has
// started and suspended.
Task<> CancelOther(Task<int> source, Task<>& other, int& resumed) {
  co_await std::move(source);
  ++resumed;
  other.reset();
}

Task<> CountResume(Task<int> source, int& resumed) {
  co_await std::move(source);
  ++resumed;
}

TEST(TaskCompletionSource, CancelledAwaitersAreNotResumed) {
  TaskCompletionSource<int> source;
  int resumed = 0;
  Task<> gone = CountResume(source.GetTask(), resumed);
  // Declared empty first so that `first` can refer to it; the waiting order becomes gone, first,
  // second.
  Task<> second;
  Task<> first = CancelOther(source.GetTask(), second, resumed);
  second = CountResume(source.GetTask(), resumed);
  gone.reset();         // cancelled before completion
  source.SetResult(1);  // `first` cancels `second` while the awaiters are being resumed
  // Only `first` counts: `gone` withdrew before completion, and `second` is destroyed just before
  // its turn would come.
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(first.IsDone());
}

}  // namespace
}  // namespace engine::task
