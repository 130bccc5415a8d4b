#pragma once
// The audio manager's configuration asset "AudioConfig". Clips are named by their asset
// names until the engine's audio clips exist as assets. Instance() behaves as
// AppConfig::Instance().
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"

namespace Velunor {

class AudioListConfig {
 public:
  std::vector<std::string> AudioList;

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
};

}  // namespace Velunor
