#pragma once
// Reads how long a sound file plays without decoding it and without an audio device, so
// that clip lengths (and so the state of sources) are right in silent runs too. Knows RIFF
// WAVE (PCM or float, any channel count) and Ogg Vorbis. A file it cannot read gives an
// error text saying what is wrong; it never reads outside the given bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::audio {

struct SoundFormat {
  int frequency = 0;  // sample frames per second
  int channels = 0;
  int64_t frames = 0;  // sample frames in the whole sound
  double seconds() const { return frequency > 0 ? static_cast<double>(frames) / frequency : 0; }
};

std::optional<SoundFormat> ReadWavFormat(std::span<const uint8_t> bytes, std::string& error);
std::optional<SoundFormat> ReadOggFormat(std::span<const uint8_t> bytes, std::string& error);
// By the file's signature ("RIFF"/"OggS").
std::optional<SoundFormat> ReadSoundFormat(std::span<const uint8_t> bytes, std::string& error);

}  // namespace engine::audio
