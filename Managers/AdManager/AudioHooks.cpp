/*
 * Sends each audio request to the installed override, otherwise to the running audio manager. With
 * an override that sets only pauseBGM, HasAudioManager answers false and ResumeBGM does nothing;
 * the real manager is not consulted.
 */
#include "Managers/AdManager/AudioHooks.h"

#include <utility>

#include "Managers/AdManager/HookOverride.h"
#include "Managers/AudioManager/AudioManager.h"

namespace Velunor {
namespace {
using Overrides = HookOverride<AudioHooks::Operations>;
std::optional<AudioHooks::Operations> overridden() { return Overrides::Get(); }
}  // namespace

bool AudioHooks::HasAudioManager() {
  if (auto ops = overridden()) return ops->hasAudioManager && ops->hasAudioManager();
  return AudioManager::Instance() != nullptr;
}

void AudioHooks::PauseBGM() {
  if (auto ops = overridden()) {
    if (ops->pauseBGM) ops->pauseBGM();
    return;
  }
  // The instance is tested on each call, so pausing without an audio manager is harmless.
  if (AudioManager* audio = AudioManager::Instance()) audio->PauseBGM();
}

void AudioHooks::ResumeBGM() {
  if (auto ops = overridden()) {
    if (ops->resumeBGM) ops->resumeBGM();
    return;
  }
  if (AudioManager* audio = AudioManager::Instance()) audio->ResumeBGM();
}

void AudioHooks::Override(Operations operations) { Overrides::Set(std::move(operations)); }

void AudioHooks::ClearOverride() { Overrides::Clear(); }

}  // namespace Velunor
