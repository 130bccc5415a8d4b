/*
 * Checks when coroutines waiting on the engine resume, and how errors reach them. Small coroutines
 * await something and then write a frame number, counters or an error text into variables owned by
 * the test, which steps the engine frame by frame and compares. Waits on time, frames, predicates
 * and scene loads need the engine's loop to run, whereas waiting for a stream's first value
 * resumes within the emission itself. Those variables are passed by reference, so they must
 * outlive the task that writes to them.
 */
#include "engine/task/Awaitables.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/rx/FrameStreams.h"
#include "engine/rx/Subject.h"
#include "engine/task/Task.h"

namespace engine::task {
namespace {

// Frame numbers are the tests' measure of time. The first runFrame on a new engine is frame 1.
int64_t Frame(const EngineContext& context) { return context.time().frameCount(); }

Task<> DelayThenRecord(const EngineContext& context, double seconds, TimeKind kind,
                       int64_t& resumedAt) {
  co_await Delay(context, seconds, kind);
  resumedAt = Frame(context);
}

// Frames last 1/60 s here, so 0.4 s takes 24 of them, or 48 when the scaled clock runs at half
// speed. A zero or negative delay still waits for the next frame.
TEST(Delay, ResumesOnTheFirstFrameTheChosenClockHasAdvancedEnough) {
  struct Case {
    const char* name;
    double seconds;
    TimeKind kind;
    double timeScale;
    int64_t expectedFrame;  // -1: not within 240 frames
  };
  const Case cases[] = {
      {"scaled 0.4 s", 0.4, TimeKind::Scaled, 1.0, 24},
      {"scaled 0.4 s at half speed", 0.4, TimeKind::Scaled, 0.5, 48},
      {"scaled at time scale 0", 0.4, TimeKind::Scaled, 0.0, -1},
      {"unscaled at time scale 0", 0.4, TimeKind::Unscaled, 0.0, 24},
      {"real time at time scale 0", 0.4, TimeKind::Realtime, 0.0, 24},
      {"zero", 0.0, TimeKind::Scaled, 1.0, 1},
      {"negative", -1.0, TimeKind::Unscaled, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case starts the frame count afresh and leaves no time scale behind
    // from the case before.
    Engine engine;
    engine.time().setTimeScale(c.timeScale);
    int64_t resumedAt = -1;
    Task<> task = DelayThenRecord(engine.context(), c.seconds, c.kind, resumedAt);
    EXPECT_FALSE(task.IsDone()) << "never resumes inside the call";
    // Stops one frame short of the expected one to show that the task is not early, then runs that
    // last frame. For an expected 24 this is 23 frames; for -1 it is the full 240.
    const int64_t last = c.expectedFrame < 0 ? 240 : c.expectedFrame - 1;
    engine.runFrames(static_cast<int>(last));
    EXPECT_FALSE(task.IsDone());
    if (c.expectedFrame < 0) continue;
    engine.runFrame();
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(resumedAt, c.expectedFrame);
  }
}

struct PhaseSeen {
  int64_t updates = 0;
  int64_t lates = 0;
};

Task<> RecordPhaseAfterDelay(const EngineContext& context, const PhaseSeen& counts,
                             PhaseSeen& seen) {
  co_await Delay(context, 0.05);
  // Copies the counters at the moment of resuming. By the time the test looks, the frame is over
  // and LateUpdate has been counted once more.
  seen = counts;
}

// A delay of 0.05 s ends in frame 3. Seeing three updates but only two late updates places the
// resumption after that frame's Update and before its LateUpdate.
TEST(Delay, ResumesInTheTasksPhaseBetweenUpdateAndLateUpdate) {
  Engine engine;
  PhaseSeen counts, seen;
  rx::EveryUpdate(engine.context()).Subscribe([&](int64_t) { ++counts.updates; });
  engine.loop().addHook(FrameLoop::Phase::LateUpdate, [&] { ++counts.lates; });
  Task<> task = RecordPhaseAfterDelay(engine.context(), counts, seen);
  engine.runFrames(3);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(seen.updates, 3);
  EXPECT_EQ(seen.lates, 2);
}

Task<> RecordEachFrame(const EngineContext& context, int times, bool useZeroDelay,
                       std::vector<int64_t>& frames) {
  for (int i = 0; i < times; ++i) {
    if (useZeroDelay) {
      co_await Delay(context, 0);
    } else {
      co_await NextFrame(context);
    }
    frames.push_back(Frame(context));
  }
}

// Each await must cost exactly one frame, with either form of waiting. A task started before frame
// 1 records 1, 2, 3; one started during frame 1's Update must not resume in that same frame and
// records 2, 3.
TEST(NextFrame, WaitsMadeWhileResumingOrDuringUpdateTakeTheNextFrame) {
  for (const bool zeroDelay : {false, true}) {
    SCOPED_TRACE(zeroDelay ? "Delay(0)" : "NextFrame()");
    Engine engine;
    std::vector<int64_t> fromOutside, fromUpdate;
    Task<> outside = RecordEachFrame(engine.context(), 3, zeroDelay, fromOutside);
    // Declared outside the callback because the task has to live on after the callback returns.
    Task<> inUpdate;
    // First() limits this to a single Update; otherwise each frame would start another task and
    // replace the one being observed.
    rx::EveryUpdate(engine.context()).First().Subscribe(
        [&](int64_t) { inUpdate = RecordEachFrame(engine.context(), 2, zeroDelay, fromUpdate); });
    engine.runFrames(4);
    EXPECT_EQ(fromOutside, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(fromUpdate, (std::vector<int64_t>{2, 3})) << "started in frame 1's Update phase";
  }
}

TEST(NextFrame, AwaitingThroughAContextWithoutASchedulerFailsTheTask) {
  Runtime runtime;  // core parts only: a clock to start from, nobody to resume the task
  std::vector<int64_t> frames;
  Task<> task = RecordEachFrame(runtime.context(), 1, false, frames);
  ASSERT_TRUE(task.IsDone()) << "failed inside the call instead of waiting forever";
  // The exception was stored in the task when the await failed, and Result() rethrows it.
  EXPECT_THROW(task.Result(), std::logic_error);
  EXPECT_TRUE(frames.empty());
}

Task<> WaitUntilThenRecord(const EngineContext& context, std::function<bool()> predicate,
                           int64_t& resumedAt, std::string& error) {
  try {
    co_await WaitUntil(context, std::move(predicate));
    resumedAt = Frame(context);
  } catch (const std::exception& e) {
    // Caught within the coroutine, so a failing wait still lets the task finish normally and
    // leaves only the text behind.
    error = e.what();
  }
}

TEST(WaitUntil, ChecksInEveryTasksPhaseAndPassesPredicateErrors) {
  Engine engine;
  bool flag = true;
  int calls = 0;
  int64_t resumedAt = -1;
  std::string error;
  Task<> task = WaitUntilThenRecord(
      engine.context(), [&] {
        ++calls;
        // The predicate first holds in frame 3. It is called in frames 1, 2 and 3 and not again,
        // so five frames give three calls.
        return flag && Frame(engine.context()) >= 3;
      },
      resumedAt, error);
  EXPECT_EQ(calls, 0) << "not checked inside the call";
  engine.runFrames(5);
  EXPECT_EQ(resumedAt, 3);
  EXPECT_EQ(calls, 3);

  Task<> failing = WaitUntilThenRecord(
      engine.context(), []() -> bool { throw std::runtime_error("predicate broke"); }, resumedAt,
      error);
  engine.runFrame();
  EXPECT_TRUE(failing.IsDone());
  EXPECT_EQ(error, "predicate broke");
}

Task<int> FirstOf(rx::Observable<int> stream, const rx::Subject<int>* source,
                  bool& sourceHadObservers) {
  const int value = co_await FirstValue(std::move(stream));
  // Must be read here, inside the resumed coroutine and so still within OnNext; looking after
  // OnNext has returned would not show whether the subscription went before or after resuming.
  if (source) sourceHadObservers = source->HasObservers();
  co_return value;
}

// Covers the ways a stream can end the wait: a later value, a value sent during subscription,
// completion without a value, and the task being cancelled. The engine runs no frames in this
// test.
TEST(FirstValue, ResumesInlineAtTheFirstEmission) {
  Engine engine;
  rx::Subject<int> subject;
  bool hadObservers = true;
  Task<int> task = FirstOf(subject.AsObservable(), &subject, hadObservers);
  EXPECT_TRUE(subject.HasObservers());
  subject.OnNext(7);
  ASSERT_TRUE(task.IsDone()) << "resumed from within OnNext, not a later frame";
  EXPECT_EQ(task.Result(), 7);
  EXPECT_FALSE(hadObservers) << "its subscription is gone before it resumes";
  // Later values must not disturb the result, which stays at 7.
  subject.OnNext(8);
  EXPECT_EQ(task.Result(), 7);

  const rx::Observable<int> emitsOnSubscribe(
      [](rx::Observable<int>::NextFn next, rx::Observable<int>::CompletedFn done) {
        // Emits before the subscribe call has returned, so the awaiting side gets its value before
        // it holds a subscription to dispose of.
        next(3);
        done();
        return rx::Subscription();
      });
  Task<int> immediate = FirstOf(emitsOnSubscribe, nullptr, hadObservers);
  ASSERT_TRUE(immediate.IsDone());
  EXPECT_EQ(immediate.Result(), 3);

  rx::Subject<int> empty;
  Task<int> noValue = FirstOf(empty.AsObservable(), nullptr, hadObservers);
  empty.OnCompleted();
  ASSERT_TRUE(noValue.IsDone());
  // Completing without a value leaves nothing to return, so the task fails instead of waiting on.
  EXPECT_THROW(noValue.Result(), std::runtime_error);

  rx::Subject<int> abandoned;
  Task<int> cancelled = FirstOf(abandoned.AsObservable(), nullptr, hadObservers);
  cancelled.reset();
  EXPECT_FALSE(abandoned.HasObservers()) << "cancelling the task disposes its subscription";
}

Task<> AwaitScene(const EngineContext& context, std::shared_ptr<SceneOperation> op,
                  int64_t& resumedAt, std::string& error) {
  try {
    // The coroutine gives up its own share of the operation here; the test keeps another to
    // inspect the scene afterwards.
    co_await Await(context, std::move(op));
    resumedAt = Frame(context);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
}

TEST(Await, ResumesWhenTheSceneOperationIsDoneAndThrowsItsError) {
  struct Case {
    const char* name;
    bool builderFails;
  };
  for (const Case c : {Case{"load succeeds", false}, Case{"builder fails", true}}) {
    SCOPED_TRACE(c.name);
    Engine engine;
    // The builder stands in for scene content: it adds one object and, in the failing case, throws
    // afterwards.
    engine.scenes().setBuilder([&c](Scene& scene) {
      GameObject::Create("Station", &scene);
      if (c.builderFails)
        throw std::runtime_error("Stage9.json: object 'Rail': unknown field 'speed'");
    });
    int64_t resumedAt = -1;
    std::string error;
    // Only starts the load. The task is still waiting after this call and finishes in the next
    // frame.
    const auto op = engine.scenes().loadSceneAsync("Stage9");
    Task<> task = AwaitScene(engine.context(), op, resumedAt, error);
    EXPECT_FALSE(task.IsDone());
    engine.runFrame();
    ASSERT_TRUE(task.IsDone());
    if (c.builderFails) {
      // Still the initial value, which shows that the await threw and the line recording the frame
      // was skipped.
      EXPECT_EQ(resumedAt, -1);
      EXPECT_NE(error.find("unknown field 'speed'"), std::string::npos) << error;
    } else {
      EXPECT_EQ(resumedAt, 1);
      ASSERT_NE(op->scene.get(), nullptr);
      EXPECT_EQ(op->scene->rootObjects().size(), 1u);
    }
  }
}

}  // namespace
}  // namespace engine::task
