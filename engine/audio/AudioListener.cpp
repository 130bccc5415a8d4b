/*
 * Enrols enabled listeners with the audio system and passes the shared volume through to it; in an
 * engine without audio each call does nothing or gives the default.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineContext.h"

namespace engine::audio {

float AudioListener::volume(const EngineContext& context) {
  return context.hasAudio() ? context.audio().masterVolume() : 1.0f;
}

void AudioListener::setVolume(const EngineContext& context, float volume) {
  if (context.hasAudio()) context.audio().setMasterVolume(volume);
}

void AudioListener::OnEnable() {
  if (context().hasAudio()) context().audio().add(*this);
}

void AudioListener::OnDisable() {
  if (context().hasAudio()) context().audio().remove(*this);
}

}  // namespace engine::audio
