#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine::audio {

float AudioListener::volume() {
  return AudioSystem::exists() ? AudioSystem::current().masterVolume() : 1.0f;
}

void AudioListener::setVolume(float volume) {
  if (AudioSystem::exists()) AudioSystem::current().setMasterVolume(volume);
}

void AudioListener::OnEnable() {
  if (AudioSystem::exists()) AudioSystem::current().add(*this);
}

void AudioListener::OnDisable() {
  if (AudioSystem::exists()) AudioSystem::current().remove(*this);
}

}  // namespace engine::audio
