#include "engine/loop/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer()
    : FramePacer(TimeSource{[] { return Clock::now(); },
                            [](Clock::time_point t) { std::this_thread::sleep_until(t); }}) {}

FramePacer::FramePacer(TimeSource source) : source_(std::move(source)) {}

double FramePacer::beginFrame(bool swapPaces, int targetFps, int displayHz) {
  const int fps = targetFps > 0 ? targetFps : 60;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1000000 / fps));
  if (!last_) {
    const Clock::time_point start = source_.now();
    last_ = start;
    deadline_ = start;
    return std::chrono::duration<double>(period).count();
  }

  if (swapPaces && trustSwap_) {
    const Clock::time_point now = source_.now();
    const Clock::duration since = now - *last_;
    // Half a display period at the fastest rate a display is likely to have, when the
    // rate is unknown.
    const int hz = displayHz > 0 ? displayHz : 240;
    const auto halfDisplayPeriod = std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(500000 / hz));
    shortSwaps_ = since < halfDisplayPeriod ? shortSwaps_ + 1 : 0;
    if (shortSwaps_ < kUnpacedSwapsToDistrust) {
      last_ = now;
      deadline_ = now;
      return std::chrono::duration<double>(since).count();
    }
    trustSwap_ = false;
  }

  Clock::time_point due = *deadline_ + period;
  Clock::time_point now = source_.now();
  // Behind by more than a period: start the schedule again from now.
  if (now > due + period) due = now;
  if (now < due) {
    source_.sleepUntil(due);
    now = source_.now();
  }
  const double covered = std::chrono::duration<double>(now - *last_).count();
  last_ = now;
  deadline_ = due;
  return covered;
}

}  // namespace engine
