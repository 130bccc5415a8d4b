#include "engine/rx/FrameStreams.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assembly/Engine.h"

namespace engine::rx {
namespace {

TEST(FrameStreams, FireOncePerFrameAndOncePerFixedStep) {
  Engine engine;
  std::vector<int64_t> updates, fixed;
  EveryUpdate().Subscribe([&](int64_t f) { updates.push_back(f); });
  EveryFixedUpdate().Subscribe([&](int64_t n) { fixed.push_back(n); });

  engine.runFrames(6);
  EXPECT_EQ(fixed.size(), 5u) << "0.02 s steps: five in every six 1/60 s frames";
  engine.runFrames(54);
  ASSERT_EQ(updates.size(), 60u);
  ASSERT_EQ(fixed.size(), 50u);
  for (size_t i = 0; i < updates.size(); ++i) EXPECT_EQ(updates[i], static_cast<int64_t>(i + 1));
  for (size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(fixed[i], static_cast<int64_t>(i + 1));
}

TEST(FrameStreams, SubscribingFromAFrameCallbackStartsWithTheNextFiring) {
  Engine engine;
  std::vector<int64_t> late;
  ScopedSubscription inner;
  EveryUpdate().First().Subscribe(
      [&](int64_t) { inner = EveryUpdate().Subscribe([&](int64_t f) { late.push_back(f); }); });
  engine.runFrames(3);
  EXPECT_EQ(late, (std::vector<int64_t>{2, 3}));
}

TEST(FrameStreams, PhaseOrderWithinAFrame) {
  Engine engine;
  std::string log;
  EveryUpdate().Subscribe([&](int64_t) { log += "U"; });
  EveryFixedUpdate().Subscribe([&](int64_t) { log += "F"; });
  engine.runFrames(3);
  // Fixed steps come first in a frame: none in frame 1 (1/60 s < 0.02 s), one in 2 and 3.
  EXPECT_EQ(log, "UFUFU");
}

TEST(FrameStreams, SubscribingWithoutAnEngineIsAClearError) {
  const Observable<int64_t> updates = EveryUpdate();  // making it is fine
  EXPECT_THROW(updates.Subscribe([](int64_t) {}), std::logic_error);
  Engine engine;
  int got = 0;
  updates.Subscribe([&](int64_t) { ++got; });
  engine.runFrame();
  EXPECT_EQ(got, 1) << "the stream is looked up when subscribed";
}

}  // namespace
}  // namespace engine::rx
