#pragma once
// When a window run's next frame starts, and how much wall-clock time it covers.
//
// - The first frame starts at once and covers one period of the target rate.
// - Where the swap waits for the display (vertical sync on and honoured), a frame starts as
//   soon as the previous one has presented: sleeping on top would push presents past a
//   vertical blank, and would cap a faster display at the target rate.
// - Where it does not (vertical sync off, refused by the driver, or a swap that turns out
//   not to wait: some drivers accept an interval and ignore it), the pacer sleeps to the
//   target rate. Deadlines follow one another at the period, so sleep overshoot does not
//   accumulate into a slower rate; a run that fell behind by more than a period starts
//   afresh instead of hurrying to catch up.
// The clock and the sleep are given, so the decisions can be checked without waiting.
#include <chrono>
#include <functional>
#include <optional>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  struct TimeSource {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
  };
  // Frames in a row, each shorter than half the display's period, that show a swap said to
  // wait for the display does not.
  static constexpr int kUnpacedSwapsToDistrust = 30;

  FramePacer();  // the steady clock and the thread's sleep
  explicit FramePacer(TimeSource source);

  // Waits as the coming frame needs and returns the seconds it covers.
  //   swapPaces   the window's swap waits for the display (vertical sync on and accepted)
  //   targetFps   the rate to sleep to where it does not; 0 or less means 60
  //   displayHz   the display's refresh rate, 0 when unknown
  double beginFrame(bool swapPaces, int targetFps, int displayHz);

  // False once the swap has been caught not waiting for the display despite vertical sync.
  bool trustsSwap() const { return trustSwap_; }

 private:
  TimeSource source_;
  std::optional<Clock::time_point> last_;      // the previous frame's start
  std::optional<Clock::time_point> deadline_;  // when a sleeping frame is due
  int shortSwaps_ = 0;
  bool trustSwap_ = true;
};

}  // namespace engine
