/*
 * Reads the audio configuration through one process-wide cache and maps the asset's keys onto the
 * fields of its two types.
 */
#include "Managers/Config/AudioConfig.h"

#include "Managers/Config/ConfigCache.h"

namespace Velunor {
namespace {

ConfigCache<AudioConfig>& cache() {
  static auto* const created =
      new ConfigCache<AudioConfig>();  // never freed: SDK threads may reach it
  return *created;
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

void AudioConfig::restoreInitialState() {
  auto& s = cache();
  // Clears the remembered failed root as well, so after a failed load the next main-thread
  // Instance() reads the file again.
  s.reset();
}

}  // namespace Velunor
