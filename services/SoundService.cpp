#include "services/SoundService.h"

namespace {
// The loop sits under the effects rather than beside them.
constexpr float kMusicVolume = 0.55f;
}  // namespace

void SoundService::Play(Cue cue) {
  if (Velunor::AudioManager* audio = Velunor::AudioManager::Instance()) audio->PlaySE(cue);
}

void SoundService::StartMusic() {
  Velunor::AudioManager* audio = Velunor::AudioManager::Instance();
  if (!audio) return;
  audio->SetVolume(kMusicVolume, Velunor::AudioManager::Type::BGM);
  audio->PlayBGM(Velunor::Audio::BGM::MusicLoop);
}
