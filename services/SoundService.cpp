#include "services/SoundService.h"

#include "Managers/AudioManager/AudioManager.h"
#include "Managers/Config/AudioConfig.h"

namespace {
using SE = Velunor::Audio::SE;
// Cues are passed to the kit by index.
constexpr bool SameIndex(SoundService::Cue cue, SE effect) {
  return static_cast<int32_t>(cue) == static_cast<int32_t>(effect);
}
static_assert(SameIndex(SoundService::Cue::RailClick, SE::RailClick) &&
              SameIndex(SoundService::Cue::Board, SE::Board) &&
              SameIndex(SoundService::Cue::Horn, SE::Horn) &&
              SameIndex(SoundService::Cue::PickUpChime, SE::PickUpChime) &&
              SameIndex(SoundService::Cue::Crash, SE::Crash) &&
              SameIndex(SoundService::Cue::Fanfare, SE::Fanfare) &&
              SameIndex(SoundService::Cue::FailSting, SE::FailSting) &&
              SameIndex(SoundService::Cue::UITap, SE::UITap));

// The loop sits under the effects rather than beside them.
constexpr float kMusicVolume = 0.55f;

// Whether the configuration lists a clip at `index`: a configuration that failed to load
// (and was reported then) falls back to empty lists, and the game then stays silent.
bool Listed(const Velunor::AudioListConfig& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.AudioList.size() &&
         list.AudioList[static_cast<size_t>(index)] != nullptr;
}
}  // namespace

void SoundService::Play(Cue cue) {
  Velunor::AudioManager* audio = Velunor::AudioManager::Instance();
  if (!audio) return;
  const auto config = Velunor::AudioConfig::Instance();
  if (config && Listed(config->SE, static_cast<int32_t>(cue))) audio->PlaySE(static_cast<SE>(cue));
}

void SoundService::StartMusic() {
  Velunor::AudioManager* audio = Velunor::AudioManager::Instance();
  if (!audio) return;
  const auto config = Velunor::AudioConfig::Instance();
  const auto music = Velunor::Audio::BGM::MusicLoop;
  if (!config || !Listed(config->BGM, static_cast<int32_t>(music))) return;
  audio->SetVolume(kMusicVolume, Velunor::AudioManager::Type::BGM);
  audio->PlayBGM(music);
}
