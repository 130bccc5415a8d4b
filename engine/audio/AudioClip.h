#pragma once
// A sound, loaded by name from content/sounds/ as an asset.
//
// content/sounds/<Name>.json describes it: {"type": "AudioClip"} plays <Name>.wav or
// <Name>.ogg beside it; {"type": "AudioClip", "file": "other.ogg"} names the file. The
// clip keeps the encoded bytes and its length, read without an audio device, so silent
// runs know how long it plays; the audio system decodes it for the device on first use.
// A missing, unreadable or broken sound file is a ContentError naming the descriptor and
// the field "file".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioFormat.h"
#include "engine/content/Asset.h"
#include "engine/content/Registry.h"

namespace engine::audio {

class AudioClip : public Asset {
 public:
  float length() const { return static_cast<float>(format_.seconds()); }
  int frequency() const { return format_.frequency; }
  int channels() const { return format_.channels; }
  int64_t samples() const { return format_.frames; }
  // The encoded file.
  const std::vector<uint8_t>& data() const { return data_; }
  const std::string& file() const { return file_; }

  // A clip from encoded bytes (generated sounds, tests); throws ContentError naming
  // `origin` when they are not a readable WAV or Ogg Vorbis file.
  static std::shared_ptr<AudioClip> FromBytes(std::vector<uint8_t> bytes,
                                              const std::string& origin);

  static void Reflect(content::Fields<AudioClip>& f) { f.optional("file", &AudioClip::file_); }
  void OnLoaded() override;

 private:
  bool setBytes(std::vector<uint8_t> bytes, std::string& error);

  std::string file_;
  std::vector<uint8_t> data_;
  SoundFormat format_;
};

}  // namespace engine::audio
