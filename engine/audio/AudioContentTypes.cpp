/*
 * Ties the audio names used in content to their classes; clips are assets under the sounds folder,
 * sources and listeners are components.
 */
#include "engine/audio/AudioContentTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Registry.h"

namespace engine::audio {

void RegisterContentTypes() {
  auto& registry = content::Registry::instance();
  registry.asset<AudioClip>("AudioClip", "sounds");
  registry.component<AudioSource>("AudioSource");
  registry.component<AudioListener>("AudioListener");
}

}  // namespace engine::audio
