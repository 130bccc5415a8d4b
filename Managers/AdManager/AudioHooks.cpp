#include "Managers/AdManager/AudioHooks.h"

#include <mutex>
#include <optional>
#include <utility>

#include "Managers/Core/KitReset.h"

#include "Managers/AudioManager/AudioManager.h"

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
  return AudioManager::Instance() != nullptr;
}

void AudioHooks::PauseBGM() {
  if (auto ops = overridden()) {
    if (ops->pauseBGM) ops->pauseBGM();
    return;
  }
  if (AudioManager* audio = AudioManager::Instance()) audio->PauseBGM();
}

void AudioHooks::ResumeBGM() {
  if (auto ops = overridden()) {
    if (ops->resumeBGM) ops->resumeBGM();
    return;
  }
  if (AudioManager* audio = AudioManager::Instance()) audio->ResumeBGM();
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
