/*
 * Runs a real Engine for a counted number of frames and records what the per-frame and
 * per-fixed-step streams deliver. The tests pin down the numbers the streams carry, their order
 * within a frame, when a late subscriber starts and how a context finds its streams. Time moves
 * only through runFrames and runFrame, so the expected values follow from the frame count alone.
 */
#include "engine/rx/FrameStreams.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"
#include "engine/core/EngineContext.h"

namespace engine::rx {
namespace {

TEST(FrameStreams, FireOncePerFrameAndOncePerFixedStep) {
  Engine engine;
  std::vector<int64_t> updates, fixed;
  EveryUpdate(engine.context()).Subscribe([&](int64_t f) { updates.push_back(f); });
  EveryFixedUpdate(engine.context()).Subscribe([&](int64_t n) { fixed.push_back(n); });

  engine.runFrames(6);
  EXPECT_EQ(fixed.size(), 5u) << "0.02 s steps: five in every six 1/60 s frames";
  // 60 frames in all make 1 s, so the step total is 1 / 0.02 = 50.
  engine.runFrames(54);
  ASSERT_EQ(updates.size(), 60u);
  ASSERT_EQ(fixed.size(), 50u);
  for (size_t i = 0; i < updates.size(); ++i) EXPECT_EQ(updates[i], static_cast<int64_t>(i + 1));
  for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(fixed[i], static_cast<int64_t>(i + 1));
}

TEST(FrameStreams, SubscribingFromAFrameCallbackStartsWithTheNextFiring) {
  Engine engine;
  std::vector<int64_t> late;
  // Lives outside the callback because a ScopedSubscription disposes when it is destroyed; as a
  // local of the callback it would end before frame 2.
  ScopedSubscription inner;
  // First() ends the outer subscription in frame 1, so `inner` is assigned once.
  EveryUpdate(engine.context()).First().Subscribe(
      [&](int64_t) { inner = EveryUpdate(engine.context()).Subscribe([&](int64_t f) { late.push_back(f); }); });
  engine.runFrames(3);
  EXPECT_EQ(late, (std::vector<int64_t>{2, 3}));
}

TEST(FrameStreams, PhaseOrderWithinAFrame) {
  Engine engine;
  std::string log;
  EveryUpdate(engine.context()).Subscribe([&](int64_t) { log += "U"; });
  EveryFixedUpdate(engine.context()).Subscribe([&](int64_t) { log += "F"; });
  engine.runFrames(3);
  // Fixed steps come first in a frame: none in frame 1 (1/60 s < 0.02 s), one in 2 and 3.
  EXPECT_EQ(log, "UFUFU");
}

TEST(FrameStreams, SubscribingWithoutStreamsIsAClearError) {
  Engine engine;
  EngineContext bare;  // a context no engine has filled in
  const Observable<int64_t> updates = EveryUpdate(bare);  // making it is fine
  EXPECT_THROW(updates.Subscribe([](int64_t) {}), std::logic_error);
  bare.setFrameStreams(&engine.context().frameStreams());
  int got = 0;
  updates.Subscribe([&](int64_t) { ++got; });
  engine.runFrame();
  EXPECT_EQ(got, 1) << "the stream is looked up when subscribed";
}

TEST(FrameStreams, EachContextReachesItsOwnStreams) {
  Engine engine;
  EngineContext other;
  std::vector<int64_t> engineUpdates, otherUpdates;
  {
    FrameStreams extra(engine.loop());  // a second set on the same loop is allowed
    other.setFrameStreams(&extra);
    EveryUpdate(engine.context()).Subscribe([&](int64_t f) { engineUpdates.push_back(f); });
    EveryUpdate(other).Subscribe([&](int64_t f) { otherUpdates.push_back(f); });
    engine.runFrames(2);
    // The context was given a plain pointer to `extra`, so it is cleared before the block ends and
    // `extra` is destroyed.
    other.setFrameStreams(nullptr);
  }
  engine.runFrame();
  EXPECT_EQ(engineUpdates, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(otherUpdates, (std::vector<int64_t>{1, 2})) << "its streams went; the engine's did not";
}

}  // namespace
}  // namespace engine::rx
