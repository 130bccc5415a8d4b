#pragma once
// Sound files made in memory for the audio tests: PCM WAV of a given length, and the
// smallest Ogg Vorbis stream whose header and last page say how long it plays.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::audio::test {

std::vector<uint8_t> Wav(double seconds, int frequency = 8000, int channels = 1, int bits = 16);
std::vector<uint8_t> Ogg(int64_t frames, int frequency, int channels);

}  // namespace engine::audio::test
