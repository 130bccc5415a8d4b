#pragma once
// The audio manager's configuration asset "AudioConfig": its music and effect clips, named
// in the file by their asset names (content/sounds/<name>.wav or .ogg). Instance() behaves
// as AppConfig::Instance().
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"
#include "engine/content/Registry.h"

namespace Velunor {

class AudioListConfig {
 public:
  std::vector<std::shared_ptr<engine::audio::AudioClip>> AudioList;

  static void Reflect(engine::content::Fields<AudioListConfig>& f);
};

class AudioConfig : public engine::Asset {
 public:
  static constexpr const char* kAssetName = "AudioConfig";

  bool CreateAudioListener = true;
  AudioListConfig BGM;
  AudioListConfig SE;

  static std::shared_ptr<AudioConfig> Instance();
  static void Reflect(engine::content::Fields<AudioConfig>& f);

 private:
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
