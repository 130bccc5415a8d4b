/*
 * Runs small coroutines against a real engine and checks their whole life: the eager start, waits
 * on frames and time, results and exceptions passed to a parent, cancellation, detaching and
 * shutdown. The engine resumes waiting coroutines as the test runs frames, and they report through
 * references to locals, which must therefore outlive them. Destroying a task destroys its frame
 * and takes its wait out of the scheduler, which the guard counts and waiting counts make visible.
 * The last tests check that waiting and restarting tasks do not allocate and that frames go back
 * to their pool.
 */
#include "engine/task/Task.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/assembly/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/rx/FrameStreams.h"
#include "engine/task/Awaitables.h"
#include "engine/task/Scheduler.h"
#include "engine/task/TaskCompletionSource.h"
#include "tests/support/AllocationCounter.h"

namespace engine::task {
namespace {

// Routes spdlog's default logger into a string for the duration of a test.
class LogCapture {
 public:
  LogCapture() : previous_(spdlog::default_logger()) {
    // The sink keeps a reference to `stream_`, which is declared first and so exists before this
    // body runs.
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("task-test-capture", sink));
  }
  ~LogCapture() {
    // The old logger comes back before the name is dropped, so the default logger is not left
    // writing to a stream that is about to be destroyed.
    spdlog::set_default_logger(previous_);
    spdlog::drop("task-test-capture");
  }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::logger> previous_;
};

// Counts its own destruction: shows that a cancelled frame's locals were destroyed.
struct Guard {
  // A reference, so the count stays readable after the frame holding the guard is gone.
  int& destroyed;
  ~Guard() { ++destroyed; }
};

// With `frames` 0 the loop never suspends, and the task is already finished when the call returns.
Task<int> ValueAfter(const EngineContext& context, int frames, int value) {
  for (int i = 0; i < frames; ++i) co_await NextFrame(context);
  co_return value;
}

// The message is taken by value, so the coroutine frame owns it across the suspension.
Task<int> ThrowAfterAFrame(const EngineContext& context, std::string message) {
  co_await NextFrame(context);
  throw std::runtime_error(message);
  co_return 0;
}

// The task returned by `child()` is a temporary that lives until the whole co_await expression
// ends, so the parent's frame owns the child while it waits.
Task<int> AddOneToChild(std::function<Task<int>()> child) { co_return co_await child() + 1; }

Task<std::string> CatchChild(const EngineContext& context) {
  try {
    co_await ThrowAfterAFrame(context, "child failed");
  } catch (const std::runtime_error& e) {
    co_return std::string("caught: ") + e.what();
  }
  co_return std::string("nothing thrown");
}

Task<> SetThenWait(const EngineContext& context, bool& flag) {
  flag = true;
  co_await NextFrame(context);
}

TEST(Task, IsEagerAndPassesChildResultsAndExceptions) {
  Engine engine;
  // The child gives 41 after two frames and the parent adds one, hence 42 below.
  Task<int> sum = AddOneToChild([&] { return ValueAfter(engine.context(), 2, 41); });
  Task<std::string> caught = CatchChild(engine.context());
  EXPECT_FALSE(sum.IsDone());
  EXPECT_THROW(sum.Result(), std::logic_error) << "no result before it finishes";
  engine.runFrames(2);
  ASSERT_TRUE(sum.IsDone());
  EXPECT_EQ(sum.Result(), 42);
  ASSERT_TRUE(caught.IsDone());
  EXPECT_EQ(caught.Result(), "caught: child failed");

  Task<int> failed = ThrowAfterAFrame(engine.context(), "direct");
  engine.runFrame();
  // A task that ended by throwing also counts as done; its exception comes out when the result is
  // asked for.
  ASSERT_TRUE(failed.IsDone());
  EXPECT_THROW(failed.Result(), std::runtime_error);

  bool ranInline = false;
  Task<> eager = SetThenWait(engine.context(), ranInline);
  EXPECT_TRUE(ranInline) << "the body runs up to its first suspension inside the call";
}

// With `frames` 0 it throws before any suspension, so the exception is already stored when
// `Forget` is called on the task.
Task<> ThrowAfter(const EngineContext& context, int frames, const char* message) {
  for (int i = 0; i < frames; ++i) co_await NextFrame(context);
  throw std::runtime_error(message);
}

Task<> CountFrames(const EngineContext& context, int frames, int& counted) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame(context);
    ++counted;
  }
}

TEST(Task, ExceptionInForgottenTaskIsLoggedAndOthersContinue) {
  LogCapture log;
  Engine engine;
  // The count is not tied to an engine, so the test compares it with the value from before.
  const size_t caughtBefore = CaughtErrorCount();
  int counted = 0;
  ThrowAfter(engine.context(), 2, "boom while running").Forget(engine.context());
  ThrowAfter(engine.context(), 0, "boom before suspending").Forget(engine.context());
  CountFrames(engine.context(), 5, counted).Forget(engine.context());
  EXPECT_NE(log.text().find("boom before suspending"), std::string::npos);
  // The task that threw at once has already ended; the one waiting to throw and the counting one
  // remain.
  EXPECT_EQ(engine.scheduler().detachedCount(), 2u);
  engine.runFrames(5);
  EXPECT_EQ(counted, 5);
  EXPECT_NE(log.text().find("boom while running"), std::string::npos);
  EXPECT_NE(log.text().find("[error]"), std::string::npos);
  EXPECT_NE(log.text().find("a detached task threw: boom while running; it has ended"),
            std::string::npos)
      << "reported by the error boundary";
  EXPECT_EQ(CaughtErrorCount(), caughtBefore + 2);
  EXPECT_EQ(engine.scheduler().detachedCount(), 0u) << "finished detached tasks free themselves";
}

// The guard sits in the frame across the wait, so it counts both a normal end and a destruction
// while suspended; `resumed` tells the two apart.
Task<> WaitWithGuard(const EngineContext& context, int& destroyed, bool& resumed) {
  Guard guard{destroyed};
  co_await Delay(context, 0.1);
  resumed = true;
}

Task<> AwaitChildWithGuard(const EngineContext& context, int& destroyed, bool& resumed) {
  Guard guard{destroyed};
  co_await WaitWithGuard(context, destroyed, resumed);
  resumed = true;
}

TEST(Task, DestroyingAnUnfinishedTaskWithdrawsItsWait) {
  Engine engine;
  int destroyed = 0;
  bool resumed = false;
  Task<> single = WaitWithGuard(engine.context(), destroyed, resumed);
  Task<> parent = AwaitChildWithGuard(engine.context(), destroyed, resumed);
  // One wait belongs to `single`, the other to the child inside `parent`. The parent waits for its
  // child, not for the scheduler, and so adds none.
  EXPECT_EQ(engine.scheduler().waitingCount(), 2u);
  single = {};
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine.scheduler().waitingCount(), 1u);
  parent.reset();
  // One from `single`, then two more: the parent's guard and that of the child it was awaiting.
  EXPECT_EQ(destroyed, 3) << "the awaited child goes with its parent";
  EXPECT_EQ(engine.scheduler().waitingCount(), 0u);
  // Thirty frames of 1/60 s are 0.5 s, well past the 0.1 s delay, so a wait left behind would have
  // fired.
  engine.runFrames(30);
  EXPECT_FALSE(resumed);
}

// Awaits without moving, so the caller keeps ownership and can destroy the child while this
// coroutine is suspended on it.
Task<> AwaitLvalue(Task<int>& child, bool& resumed) {
  co_await child;
  resumed = true;
}

TEST(Task, AwaiterOfATaskDestroyedByItsOwnerStaysPendingSafely) {
  Engine engine;
  bool resumed = false;
  Task<int> child = ValueAfter(engine.context(), 3, 1);
  Task<> parent = AwaitLvalue(child, resumed);
  child.reset();
  engine.runFrames(5);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(parent.IsDone());
  // `child` is empty here. The throw happens at the co_await, is stored in the new task and
  // surfaces through `Result()`.
  EXPECT_THROW(AwaitLvalue(child, resumed).Result(), std::logic_error)
      << "awaiting an empty task fails inside the awaiter";
}

Task<> WaitForever(int& destroyed, bool& resumed, TaskCompletionSource<>& never) {
  Guard guard{destroyed};
  co_await never.GetTask();
  resumed = true;
}

// One frame takes it past the first wait into the 10 s delay, so at shutdown it is suspended in
// its second kind of wait.
Task<> LoopForever(const EngineContext& context, int& destroyed, bool& resumed) {
  Guard guard{destroyed};
  for (;;) {
    co_await NextFrame(context);
    co_await Delay(context, 10.0);
    resumed = true;
  }
}

TEST(Task, EngineShutdownDestroysPendingTasksWithoutResumingThem) {
  int destroyed = 0;
  bool resumed = false;
  TaskCompletionSource<> never;
  // Declared outside the block so that it is destroyed after the engine, unlike the detached
  // tasks, which the engine owns.
  Task<> outlivesEngine;
  {
    Engine engine;
    WaitWithGuard(engine.context(), destroyed, resumed).Forget(engine.context());
    AwaitChildWithGuard(engine.context(), destroyed, resumed).Forget(engine.context());
    WaitForever(destroyed, resumed, never).Forget(engine.context());
    LoopForever(engine.context(), destroyed, resumed).Forget(engine.context());
    outlivesEngine = WaitWithGuard(engine.context(), destroyed, resumed);
    engine.runFrame();
    EXPECT_EQ(destroyed, 0);
  }
  // One guard each for the plain wait, the wait on `never` and the loop, and two for the parent
  // with its child: 1 + 1 + 1 + 2 = 5. The sixth is in `outlivesEngine`.
  EXPECT_EQ(destroyed, 5) << "every detached frame, children included, is destroyed";
  EXPECT_FALSE(resumed);
  outlivesEngine.reset();  // its wait's withdrawal must not touch the gone scheduler
  EXPECT_EQ(destroyed, 6);
  never.SetResult();  // its awaiters are gone; nothing to resume
  EXPECT_FALSE(resumed);
}

Task<> NextFrameForever(const EngineContext& context) {
  for (;;) co_await NextFrame(context);
}

Task<> WaitSeconds(const EngineContext& context, double seconds) {
  co_await Delay(context, seconds);
}

// The predicate reads the caller's flag through a reference, so the flag must outlive the task.
Task<> WaitFlag(const EngineContext& context, const bool& flag) {
  co_await WaitUntil(context, [&flag] { return flag; });
}

TEST(Task, WaitingTasksAllocateNothingPerFrame) {
  Engine engine;
  int frames = 0;
  const bool never = false;
  // Counts frames independently of the tasks, to show that the loop really ran: 3 warm-up frames
  // and 100 measured ones make 103.
  rx::EveryUpdate(engine.context()).Subscribe([&](int64_t) { ++frames; });
  NextFrameForever(engine.context()).Forget(engine.context());
  Task<> delayed = WaitSeconds(engine.context(), 100);
  Task<> waiting = WaitFlag(engine.context(), never);
  engine.runFrames(3);  // warm-up: the waiting list reaches its size
  size_t allocations = 0;
  {
    test::AllocationCounter counter;
    engine.runFrames(100);
    // Read inside the block, before the checks, so that anything they allocate is not counted.
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(frames, 103);
  // The frame loop, the delay and the flag wait; the stream subscription is not a scheduler wait.
  EXPECT_EQ(engine.scheduler().waitingCount(), 3u);
}

// A task started during play (a timed retry, an effect's wait) takes its frame from the
// pools: started, waited for and finished again and again, tasks allocate nothing, and
// cancelled or forgotten ones give their frames back as well.
TEST(Task, TasksStartedAgainAndAgainAllocateNothing) {
  Engine engine;
  int finished = 0;
  // Ends task frames in three ways: `waiting` runs to its end, `cancelled` is destroyed with its
  // wait pending when the round returns, and the third finishes detached.
  const auto round = [&] {
    Task<> waiting = WaitSeconds(engine.context(), 0.05);
    Task<> cancelled = WaitSeconds(engine.context(), 100);
    WaitSeconds(engine.context(), 0.02).Forget(engine.context());
    while (!waiting.IsDone()) engine.runFrame();
    ++finished;
  };
  round();  // warm-up: the waiting list reaches its size
  engine.runFrames(5);
  size_t allocations = 0;
  {
    test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i) round();
    engine.runFrames(5);  // the last forgotten one ends
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(finished, 21);
  EXPECT_EQ(engine.scheduler().detachedCount(), 0u);
}

// Frames of every size run and free cleanly, pooled or not (a frame too large for the
// pools goes straight to the heap).
TEST(Task, FramesOfEverySizeRunAndFree) {
  Engine engine;
  // Inputs come as parameters, which are kept in the coroutine frame; captures would stay in the
  // closure object.
  const auto bigTask = [](const EngineContext& context, int& out) -> Task<> {
    // Read again after the suspension, so it has to live in the frame and makes that larger than
    // 6000 bytes. Filled with ones, it sums to 6000.
    char buffer[6000];
    for (char& c : buffer) c = 1;
    co_await NextFrame(context);
    int sum = 0;
    for (const char c : buffer) sum += c;
    out = sum;
  };
  int big = 0;
  Task<> large = bigTask(engine.context(), big);
  Task<> small = WaitSeconds(engine.context(), 0);
  engine.runFrames(2);
  EXPECT_TRUE(large.IsDone());
  EXPECT_TRUE(small.IsDone());
  EXPECT_EQ(big, 6000);
  const size_t pooled = detail::PooledFrameCount();
  { Task<> again = WaitSeconds(engine.context(), 10); }
  EXPECT_EQ(detail::PooledFrameCount(), pooled) << "the block taken is given back";
}

}  // namespace
}  // namespace engine::task
