#include "Managers/AdManager/AudioHooks.h"

#include <mutex>
#include <optional>
#include <utility>

#include "Managers/Core/KitReset.h"

#if __has_include("Managers/AudioManager/AudioManager.h")
#include "Managers/AudioManager/AudioManager.h"
#define VELUNOR_HAS_AUDIO_MANAGER 1
#else
#define VELUNOR_HAS_AUDIO_MANAGER 0
#endif

namespace Velunor {
namespace {

struct HookState {
  std::mutex mutex;
  std::optional<AudioHooks::Operations> overridden;
};

HookState& state() {
  static HookState* s = [] {
    auto* created = new HookState();
    AddKitResetHook([created] {
      std::lock_guard lock(created->mutex);
      created->overridden.reset();
    });
    return created;
  }();
  return *s;
}

std::optional<AudioHooks::Operations> overridden() {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  return s.overridden;
}

}  // namespace

bool AudioHooks::HasAudioManager() {
  if (auto ops = overridden()) return ops->hasAudioManager && ops->hasAudioManager();
#if VELUNOR_HAS_AUDIO_MANAGER
  return AudioManager::Instance() != nullptr;
#else
  return false;
#endif
}

void AudioHooks::PauseBGM() {
  if (auto ops = overridden()) {
    if (ops->pauseBGM) ops->pauseBGM();
    return;
  }
#if VELUNOR_HAS_AUDIO_MANAGER
  if (AudioManager* audio = AudioManager::Instance()) audio->PauseBGM();
#endif
}

void AudioHooks::ResumeBGM() {
  if (auto ops = overridden()) {
    if (ops->resumeBGM) ops->resumeBGM();
    return;
  }
#if VELUNOR_HAS_AUDIO_MANAGER
  if (AudioManager* audio = AudioManager::Instance()) audio->ResumeBGM();
#endif
}

void AudioHooks::Override(Operations operations) {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  s.overridden = std::move(operations);
}

void AudioHooks::ClearOverride() {
  HookState& s = state();
  std::lock_guard lock(s.mutex);
  s.overridden.reset();
}

}  // namespace Velunor
