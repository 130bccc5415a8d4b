#include "engine/loop/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A clock that moves only when told: by the test (a frame's work, a swap) or by a sleep,
// which lands `overshoot` late as a real one does.
struct FakeTime {
  Clock::time_point now{};
  Clock::duration overshoot{};
  std::vector<Clock::time_point> sleptUntil;

  FramePacer Pacer() {
    return FramePacer({[this] { return now; },
                       [this](Clock::time_point t) {
                         sleptUntil.push_back(t);
                         if (t > now) now = t + overshoot;
                       }});
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(FramePacer, TheFirstFrameStartsAtOnceAndCoversOnePeriod) {
  struct Case {
    bool swapPaces;
    int targetFps;
    double expectedSeconds;
  };
  const Case cases[] = {{false, 60, 1.0 / 60}, {true, 60, 1.0 / 60}, {false, 30, 1.0 / 30},
                        {false, 0, 1.0 / 60}, {false, -1, 1.0 / 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vsync " << c.swapPaces << ", target " << c.targetFps);
    FakeTime time;
    FramePacer pacer = time.Pacer();
    EXPECT_NEAR(pacer.beginFrame(c.swapPaces, c.targetFps, 60), c.expectedSeconds, 1e-6);
    EXPECT_TRUE(time.sleptUntil.empty());
  }
}

// With the swap pacing, frames follow it: no sleep, the measured time is what a frame
// covers, and a display faster than the target rate is not held to it.
TEST(FramePacer, AWaitingSwapPacesFramesWithoutSleepAtTheDisplaysRate) {
  struct Case {
    int displayHz;
    Clock::duration swap;
  };
  const Case cases[] = {{60, 16667us}, {120, 8333us}, {144, 6944us}, {0, 8333us}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayHz);
    FakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.beginFrame(true, 60, c.displayHz);
    for (int frame = 0; frame < 100; ++frame) {
      time.now += c.swap;
      EXPECT_NEAR(pacer.beginFrame(true, 60, c.displayHz), std::chrono::duration<double>(c.swap).count(),
                  1e-9);
    }
    EXPECT_TRUE(time.sleptUntil.empty());
    EXPECT_TRUE(pacer.trustsSwap());
  }
}

TEST(FramePacer, WithoutVSyncSleepsToTheTargetRateAndOvershootDoesNotAccumulate) {
  FakeTime time;
  time.overshoot = 2ms;  // every sleep wakes late
  FramePacer pacer = time.Pacer();
  const Clock::time_point start = time.now;
  pacer.beginFrame(false, 60, 60);
  const int frames = 60;
  for (int frame = 0; frame < frames; ++frame) {
    time.now += 3ms;  // the frame's own work, well inside the period
    pacer.beginFrame(false, 60, 60);
  }
  ASSERT_EQ(time.sleptUntil.size(), static_cast<size_t>(frames));
  // Each deadline one period after the one before, whenever the sleep before it woke.
  for (size_t i = 1; i < time.sleptUntil.size(); ++i)
    EXPECT_NEAR(Ms(time.sleptUntil[i] - time.sleptUntil[i - 1]), 1000.0 / 60, 0.01) << i;
  // Sixty frames take one second and one overshoot, not sixty overshoots more.
  EXPECT_NEAR(Ms(time.now - start), 1000.0 + 2.0, 0.1);
}

TEST(FramePacer, AFrameThatRanLongIsNotFollowedByARushToCatchUp) {
  FakeTime time;
  FramePacer pacer = time.Pacer();
  pacer.beginFrame(false, 60, 60);
  time.now += 100ms;  // a hitch of six periods
  EXPECT_NEAR(pacer.beginFrame(false, 60, 60), 0.100, 1e-9);
  // The schedule starts again from the late frame: the next one waits a full period.
  time.now += 1ms;
  const double covered = pacer.beginFrame(false, 60, 60);
  EXPECT_NEAR(covered, 1.0 / 60, 1e-5);
  ASSERT_EQ(time.sleptUntil.size(), 1u);
}

// Some drivers accept a swap interval and ignore it: frames that come far faster than the
// display refreshes show it, and the pacer then sleeps to the target rate instead of
// spinning.
TEST(FramePacer, ASwapThatDoesNotWaitDespiteVSyncIsCaughtAndSleptFor) {
  FakeTime time;
  FramePacer pacer = time.Pacer();
  pacer.beginFrame(true, 60, 60);
  for (int frame = 0; frame < FramePacer::kUnpacedSwapsToDistrust - 1; ++frame) {
    time.now += 1ms;
    pacer.beginFrame(true, 60, 60);
  }
  EXPECT_TRUE(pacer.trustsSwap());
  EXPECT_TRUE(time.sleptUntil.empty());
  time.now += 1ms;
  pacer.beginFrame(true, 60, 60);
  EXPECT_FALSE(pacer.trustsSwap());
  EXPECT_EQ(time.sleptUntil.size(), 1u);
  time.now += 1ms;
  EXPECT_NEAR(pacer.beginFrame(true, 60, 60), 1.0 / 60, 1e-5);
}

TEST(FramePacer, OccasionalQuickSwapsKeepTheSwapTrusted) {
  FakeTime time;
  FramePacer pacer = time.Pacer();
  pacer.beginFrame(true, 60, 60);
  for (int frame = 0; frame < 10 * FramePacer::kUnpacedSwapsToDistrust; ++frame) {
    // Every few frames one presents at once (a frame that missed its vblank is followed by
    // one that catches the next): a run of quick ones never gets long.
    time.now += frame % 4 == 0 ? 16667us : 1ms;
    pacer.beginFrame(true, 60, 60);
  }
  EXPECT_TRUE(pacer.trustsSwap());
  EXPECT_TRUE(time.sleptUntil.empty());
}

}  // namespace
}  // namespace engine
