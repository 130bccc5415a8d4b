#pragma once
// The kit's clock. UtcNowTicks is the current UTC time in ticks of 100 ns since
// 0001-01-01 00:00 (the interstitial interval is kept in these units). RealtimeSeconds is a
// monotonic clock that the game's time scale never slows or stops: the engine's real-time
// clock while an engine runs (wall clock in a window run, advancing exactly with the frames
// in a headless run), else the system's monotonic clock. Every real-time wait of the kit
// reads it through RealtimeDelay.
//
// Tests install a fake (SetFake) and move it forward by hand; both readings then come from
// the fake only. Safe to read from any thread.
#include <cstdint>

#include "engine/task/Awaitables.h"

namespace Velunor {

class Clock {
 public:
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  // Ticks from 0001-01-01 to 1970-01-01.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  static int64_t UtcNowTicks();
  static double RealtimeSeconds();

  // Replaces both readings with fixed values until ClearFake.
  static void SetFake(int64_t utcTicks, double realtimeSeconds);
  // Moves the fake forward: both readings advance by `seconds`. No effect without a fake.
  static void AdvanceFake(double seconds);
  static void ClearFake();
  static bool IsFake();
};

// Resumes the awaiting task in the first Tasks phase in which RealtimeSeconds has advanced
// by at least `seconds` since the call (never inside the call).
engine::task::WaitUntilAwaiter RealtimeDelay(double seconds);

}  // namespace Velunor
