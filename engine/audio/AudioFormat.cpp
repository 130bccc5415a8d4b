/*
 * Works out channels, rate and frame count from the headers of a sound file. The signature picks
 * the reader: the WAV one walks chunks until it meets the data, the Ogg one walks every page to
 * find the last frame position. Both step through the span by sizes stored in the file, so each
 * size is compared with the bytes left before it is used.
 */
#include "engine/audio/AudioFormat.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine::audio {
namespace {

// These three readers take little-endian numbers and do no bounds check; callers make sure the
// bytes exist first.
uint32_t U16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  // The top byte is widened to unsigned before the shift, as a value of 128 or more shifted by 24
  // would not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint64_t U64(std::span<const uint8_t> b, size_t at) {
  return U32(b, at) | (static_cast<uint64_t>(U32(b, at + 4)) << 32);
}
// Checks the length itself, so it may be called at a position near or past the end and then simply
// answers false.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
  const size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

}  // namespace

std::optional<SoundFormat> ReadWavFormat(std::span<const uint8_t> b, std::string& error) {
  if (!Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  SoundFormat format;
  int blockAlign = 0;
  bool haveFormat = false;
  // The first chunk follows the 12-byte RIFF header, and each needs 8 bytes for its tag and size.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    if (size > b.size() - body) {
      // A data chunk cut short still plays what is there; anything else is broken.
      if (!Tag(b, at, "data")) break;
    }
    if (Tag(b, at, "fmt ")) {
      if (size < 16) break;
      format.channels = static_cast<int>(U16(b, body + 2));
      format.frequency = static_cast<int>(U32(b, body + 4));
      blockAlign = static_cast<int>(U16(b, body + 12));
      haveFormat = true;
    } else if (Tag(b, at, "data")) {
      if (!haveFormat) {
        error = "the data chunk comes before the format chunk";
        return std::nullopt;
      }
      if (format.channels <= 0 || format.frequency <= 0 || blockAlign <= 0) {
        error = "the format chunk has no channels, rate or frame size";
        return std::nullopt;
      }
      // A trailing partial frame is dropped: 10 bytes at 4 bytes a frame give 2 frames.
      const size_t available = std::min<size_t>(size, b.size() - body);
      format.frames = static_cast<int64_t>(available / static_cast<size_t>(blockAlign));
      return format;
    }
    // A 5-byte chunk at 12 has its body at 20, so the next chunk starts at 26, not 25.
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return std::nullopt;
}

std::optional<SoundFormat> ReadOggFormat(std::span<const uint8_t> b, std::string& error) {
  SoundFormat format;
  uint32_t serial = 0;
  bool haveHeader = false;
  int64_t lastGranule = -1;
  size_t at = 0;
  // A page header is 27 bytes plus one length byte per segment. A page cut short ends the walk,
  // and the length then rests on the complete pages before it.
  while (at + 27 <= b.size()) {
    if (!Tag(b, at, "OggS")) {
      error = "broken Ogg page at byte " + std::to_string(at);
      return std::nullopt;
    }
    const uint64_t granule = U64(b, at + 6);
    const uint32_t pageSerial = U32(b, at + 14);
    const size_t segments = b[at + 26];
    if (at + 27 + segments > b.size()) break;
    size_t bodySize = 0;
    // The segment lengths add up to the body size: 255, 255 and 10 make 520 bytes.
    for (size_t i = 0; i < segments; ++i) bodySize += b[at + 27 + i];
    const size_t body = at + 27 + segments;
    if (body + bodySize > b.size()) break;
    if (!haveHeader) {
      // The first packet: type 1, "vorbis", version, channels, rate.
      if (bodySize < 16 || b[body] != 1 || !Tag(b, body + 1, "vorbis")) {
        error = "not an Ogg Vorbis stream";
        return std::nullopt;
      }
      format.channels = b[body + 11];
      format.frequency = static_cast<int>(U32(b, body + 12));
      serial = pageSerial;
      haveHeader = true;
    } else if (pageSerial == serial && granule != ~uint64_t{0}) {
      // A page's granule position is the number of frames decoded once it is read.
      lastGranule = static_cast<int64_t>(granule);
    }
    at = body + bodySize;
  }
  if (!haveHeader) {
    error = "not an Ogg Vorbis stream";
    return std::nullopt;
  }
  if (format.channels <= 0 || format.frequency <= 0) {
    error = "the Vorbis header has no channels or rate";
    return std::nullopt;
  }
  // With no usable position after the header page, lastGranule is still -1 and the sound counts as
  // 0 frames long.
  format.frames = std::max<int64_t>(0, lastGranule);
  return format;
}

std::optional<SoundFormat> ReadSoundFormat(std::span<const uint8_t> bytes, std::string& error) {
  if (Tag(bytes, 0, "RIFF")) return ReadWavFormat(bytes, error);
  if (Tag(bytes, 0, "OggS")) return ReadOggFormat(bytes, error);
  error = "neither a WAV nor an Ogg file";
  return std::nullopt;
}

}  // namespace engine::audio
