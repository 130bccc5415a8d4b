/*
 * Supplies the kit's UTC and monotonic readings, and a wait built on the latter. Each reading
 * first asks one mutex-guarded fake state and turns to a real clock only when no fake is active.
 * RealtimeDelay polls RealtimeSeconds, so moving the fake forward also moves pending waits.
 */
#include "Managers/Core/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "Managers/Core/ManagersBehaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"

namespace Velunor {
namespace {

struct FakeState {
  std::mutex mutex;
  bool active = false;
  int64_t utcTicks = 0;
  double realtime = 0;
};

FakeState& fake() {
  static FakeState state;
  return state;
}

double SystemMonotonicSeconds() {
  // Zero is the moment of the first call, so only differences between readings of this clock mean
  // anything.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int64_t Clock::UtcNowTicks() {
  {
    FakeState& f = fake();
    std::lock_guard lock(f.mutex);
    if (f.active) return f.utcTicks;
  }
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  // The cast drops fractions of a tick. One second after the Unix epoch gives
  // 621'355'968'000'000'000 + 10'000'000 = 621'355'968'010'000'000.
  return kUnixEpochTicks + std::chrono::duration_cast<Ticks>(sinceEpoch).count();
}

double Clock::RealtimeSeconds() {
  {
    FakeState& f = fake();
    std::lock_guard lock(f.mutex);
    if (f.active) return f.realtime;
  }
  // The engine's clock is only read on its own thread; other threads use the system's.
  if (engine::IsMainThread())
    if (const engine::EngineContext* engine = ManagersBehaviour::Engine())
      return engine->time().realtimeSinceStartup();
  // Also reached on the main thread when the kit has no engine.
  return SystemMonotonicSeconds();
}

void Clock::SetFake(int64_t utcTicks, double realtimeSeconds) {
  FakeState& f = fake();
  std::lock_guard lock(f.mutex);
  f.active = true;
  f.utcTicks = utcTicks;
  f.realtime = realtimeSeconds;
}

void Clock::AdvanceFake(double seconds) {
  FakeState& f = fake();
  std::lock_guard lock(f.mutex);
  if (!f.active) return;
  // Rounds to the nearest tick, so a product a hair below a whole number does not lose one: 0.5 s
  // adds 5'000'000.
  f.utcTicks += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
  f.realtime += seconds;
}

void Clock::ClearFake() {
  FakeState& f = fake();
  std::lock_guard lock(f.mutex);
  // The old readings stay behind but are not used, as SetFake overwrites both before they count
  // again.
  f.active = false;
}

bool Clock::IsFake() {
  FakeState& f = fake();
  std::lock_guard lock(f.mutex);
  return f.active;
}

engine::task::WaitUntilAwaiter RealtimeDelay(double seconds) {
  const double start = Clock::RealtimeSeconds();
  engine::EngineContext* engine = ManagersBehaviour::Engine();
  if (!engine) throw std::logic_error("RealtimeDelay: the kit runs on no engine to wait in");
  // The start is captured by value because the condition outlives this call. From 12.0 with a
  // delay of 1.5, it holds once the clock reads 13.5.
  return engine::task::WaitUntil(
      *engine, [start, seconds] { return Clock::RealtimeSeconds() - start >= seconds; });
}

}  // namespace Velunor
