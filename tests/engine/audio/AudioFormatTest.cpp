/*
 * Checks that ReadSoundFormat finds the rate, channels and length of a sound from its bytes alone,
 * and that it gives a reason when it cannot. The inputs come from the Wav and Ogg builders; the
 * faulty ones are made by changing single bytes at offsets that follow from the layout those
 * builders write.
 */
#include "engine/audio/AudioFormat.h"

#include <gtest/gtest.h>

#include "tests/engine/audio/SoundBytes.h"

namespace engine::audio {
namespace {

TEST(AudioFormat, ReadsTheLengthOfWavAndOggFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int frequency, channels;
    int64_t frames;
  };
  std::vector<uint8_t> cut = test::Wav(1.0, 8000);
  // The header still promises 16000 bytes of samples; 8000 remain, which is 4000 frames of 2
  // bytes.
  cut.resize(cut.size() - 8000);  // half the samples are missing: it plays what is there
  const Case cases[] = {
      {"mono 16-bit wav", test::Wav(1.0, 8000), 8000, 1, 8000},
      {"stereo float wav", test::Wav(0.5, 44100, 2, 32), 44100, 2, 22050},
      {"wav cut short", cut, 8000, 1, 4000},
      {"ogg vorbis", test::Ogg(96000, 48000, 2), 48000, 2, 96000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto format = ReadSoundFormat(c.bytes, error);
    ASSERT_TRUE(format) << error;
    EXPECT_EQ(format->frequency, c.frequency);
    EXPECT_EQ(format->channels, c.channels);
    EXPECT_EQ(format->frames, c.frames);
    EXPECT_DOUBLE_EQ(format->seconds(), static_cast<double>(c.frames) / c.frequency);
  }
}

TEST(AudioFormat, BrokenFilesAreRefusedWithAReason) {
  const std::vector<uint8_t> wav = test::Wav(0.1);
  // 12 bytes hold the RIFF tag, the size and the WAVE tag, and no chunk.
  const std::vector<uint8_t> headerOnly(wav.begin(), wav.begin() + 12);
  std::vector<uint8_t> noFormat = wav;
  // The first chunk's tag is at offset 12. Its size stays right, so the reader can step over it
  // and meets the data chunk next.
  std::copy_n("junk", 4, noFormat.begin() + 12);
  std::vector<uint8_t> noChannels = wav;
  // Offset 22 is the low byte of the channel count, so 1 becomes 0.
  noChannels[22] = 0;
  std::vector<uint8_t> notVorbis = test::Ogg(100, 8000, 1);
  // A page header takes 28 bytes and the packet type one more, so this is the "v" of "vorbis".
  notVorbis[29] = 'X';
  std::vector<uint8_t> brokenPage = test::Ogg(100, 8000, 1);
  // The first page ends at 28 + 30 = 58; two stray bytes there hide the tag of the next.
  brokenPage.insert(brokenPage.begin() + 58, {'x', 'y'});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "neither a WAV nor an Ogg file"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg file"},
      {"wav header only", headerOnly, "no format chunk"},
      {"wav without its format chunk", noFormat, "the data chunk comes before the format chunk"},
      {"wav without channels", noChannels, "the format chunk has no channels, rate or frame size"},
      {"ogg of another codec", notVorbis, "not an Ogg Vorbis stream"},
      {"ogg with a broken page", brokenPage, "broken Ogg page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReadSoundFormat(c.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine::audio
