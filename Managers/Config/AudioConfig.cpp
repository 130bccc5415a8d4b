#include "Managers/Config/AudioConfig.h"

#include "Managers/Config/ConfigCache.h"
#include "Managers/Core/KitReset.h"

namespace Velunor {
namespace {

ConfigCache<AudioConfig>& cache() {
  return KitStatic<ConfigCache<AudioConfig>>([](auto& state) { state.reset(); });
}

}  // namespace

std::shared_ptr<AudioConfig> AudioConfig::Instance() { return cache().get(kAssetName); }

void AudioListConfig::Reflect(engine::content::Fields<AudioListConfig>& f) {
  f.optional("AudioList", &AudioListConfig::AudioList);
}

void AudioConfig::Reflect(engine::content::Fields<AudioConfig>& f) {
  f.optional("CreateAudioListener", &AudioConfig::CreateAudioListener)
      .optional("BGM", &AudioConfig::BGM)
      .optional("SE", &AudioConfig::SE);
}

}  // namespace Velunor
