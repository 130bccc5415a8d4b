#pragma once
// The one seeded random source of a run. Every random draw of the game goes through it, so
// a headless run with the same seed and the same input replays exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}

  void seed(uint64_t seed) { engine_.seed(seed); }
  // Uniform in [0, 1].
  float value() {
    ++draws_;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_);
  }
  // Uniform in [min, max] for floats.
  float range(float min, float max) { return min + (max - min) * value(); }
  // Uniform in [min, maxExclusive) for integers; min when the range is empty.
  int range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    ++draws_;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
  }
  // How many numbers have been drawn so far (tests check that nothing was drawn).
  uint64_t draws() const { return draws_; }

 private:
  std::mt19937_64 engine_;
  uint64_t draws_ = 0;
};

}  // namespace engine
