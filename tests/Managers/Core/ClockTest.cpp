// The kit's clock and its real-time waits.
#include <gtest/gtest.h>

#include <chrono>

#include "Managers/Core/Clock.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "engine/assembly/Engine.h"
#include "engine/task/Task.h"
#include "tests/support/KitTestSupport.h"

namespace {

using Velunor::Clock;

// The flag is held by reference across the suspension, so the caller's variable must outlive the
// task.
engine::task::Task<> WaitThreeSeconds(bool& resumed) {
  co_await Velunor::RealtimeDelay(3.0);
  resumed = true;
}

class ClockTest : public ::testing::Test {
 protected:
  // The fake clock is set through static calls, so the kit is reset on both sides of each test to
  // keep one test's state out of the next.
  ClockTest() { Velunor::ResetKitForTests(); }
  ~ClockTest() override { Velunor::ResetKitForTests(); }
};

TEST_F(ClockTest, UtcTicksCountFromYearOne) {
  // 2000-01-01 00:00 UTC is 630822816000000000 ticks; the system clock is past it.
  const int64_t now = Clock::UtcNowTicks();
  EXPECT_GT(now, 630'822'816'000'000'000);
  const auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Whole seconds since 1970 are compared; the margin of 5 absorbs the dropped fraction and the
  // gap between the two readings.
  EXPECT_NEAR(static_cast<double>((now - Clock::kUnixEpochTicks) / Clock::kTicksPerSecond),
              static_cast<double>(unixSeconds), 5.0);
}

TEST_F(ClockTest, TheFakeMovesBothReadingsTogether) {
  Clock::SetFake(1'000, 5.0);
  Clock::AdvanceFake(2.5);
  // At 10,000,000 ticks a second, 2.5 s adds 25,000,000 ticks, while the other reading goes from
  // 5.0 to 7.5.
  EXPECT_EQ(Clock::UtcNowTicks(), 1'000 + 25'000'000);
  EXPECT_DOUBLE_EQ(Clock::RealtimeSeconds(), 7.5);
  Clock::ClearFake();
  EXPECT_GT(Clock::UtcNowTicks(), 630'822'816'000'000'000);
}

TEST_F(ClockTest, RealtimeDelayIgnoresTheTimeScaleAndWaitsForTheClock) {
  engine::Engine engine;
  Velunor::ManagersBehaviour::AttachTo(engine.context());
  // With the scale at zero, a delay counted in scaled time would never end.
  engine.time().setTimeScale(0);
  Clock::SetFake(0, 10.0);
  bool resumed = false;
  engine::task::Task<> task = WaitThreeSeconds(resumed);
  engine.runFrames(200);  // frames alone do not move the fake clock
  EXPECT_FALSE(resumed);
  // The wait began at 10.0 and ends at 13.0: 12.9 is still short, and the next 0.1 reaches it.
  Clock::AdvanceFake(2.9);
  engine.runFrame();
  EXPECT_FALSE(resumed);
  Clock::AdvanceFake(0.1);
  engine.runFrame();
  EXPECT_TRUE(resumed);
}

TEST_F(ClockTest, WithoutAFakeRealTimeFollowsTheEngineFrames) {
  engine::Engine engine;
  Velunor::ManagersBehaviour::AttachTo(engine.context());
  const double start = Clock::RealtimeSeconds();
  engine.runFrames(60);
  EXPECT_NEAR(Clock::RealtimeSeconds() - start, 1.0, 1e-9);
}

}  // namespace
