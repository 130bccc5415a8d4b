/*
 * Builds WAV and Ogg files in memory, byte by byte, for tests that need a sound of a known length.
 * Both builders append fields through the Put helpers to one growing vector, so the order of the
 * calls is the layout of the file. Tests that damage these files rely on the resulting offsets.
 */
#include "tests/engine/audio/SoundBytes.h"

#include <cmath>
#include <cstring>

namespace engine::audio::test {
namespace {

// Writes the lowest byte first, as both formats want: 8000 in 4 bytes becomes 40 1F 00 00 in hex.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The tag goes in without its terminating zero.
void Put(std::vector<uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + std::strlen(tag));
}

void OggPage(std::vector<uint8_t>& out, uint64_t granule, uint8_t flags,
             const std::vector<uint8_t>& body) {
  Put(out, "OggS");
  out.push_back(0);  // version
  out.push_back(flags);
  Put(out, granule, 8);
  Put(out, 0x1234, 4);  // stream serial
  Put(out, 0, 4);       // page number
  Put(out, 0, 4);       // checksum (not checked by the length reader)
  out.push_back(1);     // one segment
  // One length byte describes the whole body. In Ogg a value of 255 means that the packet goes on,
  // so a body must stay below 255 bytes; those here have 30 and 10.
  out.push_back(static_cast<uint8_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> Wav(double seconds, int frequency, int channels, int bits) {
  // Rounded, since a product such as 0.1 * 8000 need not be exact and truncation could lose a
  // frame.
  const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * frequency));
  const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
  const uint32_t dataSize = frames * block;
  std::vector<uint8_t> out;
  Put(out, "RIFF");
  // The size counts what follows this field: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  Put(out, 36 + dataSize, 4);
  Put(out, "WAVE");
  Put(out, "fmt ");
  Put(out, 16, 4);
  Put(out, bits == 32 ? 3 : 1, 2);  // PCM, or IEEE float
  Put(out, static_cast<uint64_t>(channels), 2);
  Put(out, static_cast<uint64_t>(frequency), 4);
  Put(out, static_cast<uint64_t>(frequency) * block, 4);
  Put(out, block, 2);
  Put(out, static_cast<uint64_t>(bits), 2);
  Put(out, "data");
  Put(out, dataSize, 4);
  out.resize(out.size() + dataSize, 0);  // silence
  return out;
}

std::vector<uint8_t> Ogg(int64_t frames, int frequency, int channels) {
  std::vector<uint8_t> header{1};
  Put(header, "vorbis");
  Put(header, 0, 4);  // version
  header.push_back(static_cast<uint8_t>(channels));
  Put(header, static_cast<uint64_t>(frequency), 4);
  header.resize(30, 0);  // bitrates, block sizes, framing
  std::vector<uint8_t> out;
  OggPage(out, 0, 0x02, header);
  // The middle page ends at half the length, so a reader that stopped before the last page would
  // report too little.
  OggPage(out, static_cast<uint64_t>(frames) / 2, 0, std::vector<uint8_t>(10, 0));
  OggPage(out, static_cast<uint64_t>(frames), 0x04, std::vector<uint8_t>(10, 0));
  return out;
}

}  // namespace engine::audio::test
