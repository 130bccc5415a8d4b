/*
 * Plays music and effects through two audio sources on one object that outlives scene changes.
 * Music starts pass through assignAndPlay, which sets the clip, plays it and records it;
 * currentBGMIndex remembers the chosen track, with -1 for none. Fades are detached coroutines that
 * share a Fade token with executingRoutine, so a later music operation can cancel them without
 * holding the coroutine itself.
 */
#include "Managers/AudioManager/AudioManager.h"

#include <stdexcept>

#include "Managers/Config/AudioConfig.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/task/Awaitables.h"

namespace Velunor {
namespace {
// The step between two volume updates of a fade, in real seconds (1/30 s as a float).
constexpr float kFadeStep = 1.0f / 30.0f;
// The kit's managers are made before any scene, so they reach the engine the application
// attached the kit to.
engine::EngineContext& Engine() {
  engine::EngineContext* engine = ManagersBehaviour::Engine();
  if (!engine) throw std::logic_error("AudioManager: the kit runs on no engine");
  return *engine;
}
// Scaled game time: at time scale 0 a fade keeps stepping but its volume stands still.
double GameClock() { return Engine().time().time(); }
}  // namespace

void AudioManager::OnInitialize() {
  engine::GameObject& go = engine::GameObject::Create(Engine(), "~AudioManager");
  // Without this the object and both sources would go away with the scene they were made in.
  engine::GameObject::DontDestroyOnLoad(go);
  audioObject = &go;
  behaviour = &go.addComponent<AudioBehaviour>();
  auto& bgm = go.addComponent<engine::audio::AudioSource>();
  bgm.setLoop(true);
  auto& se = go.addComponent<engine::audio::AudioSource>();
  if (AudioConfig::Instance()->CreateAudioListener) go.addComponent<engine::audio::AudioListener>();
  bgm.setPlayOnAwake(false);
  se.setPlayOnAwake(false);
  bgmSource = &bgm;
  seSource = &se;
}

// Callers test the result for null: without a source GetVolume answers 0, IsMute answers false and
// the setters do nothing.
engine::audio::AudioSource* AudioManager::source(Type type) const {
  return type == Type::BGM ? bgmSource.get() : seSource.get();
}

float AudioManager::GetVolume(Type type) const {
  const auto* s = source(type);
  return s ? s->volume() : 0.0f;
}

void AudioManager::SetVolume(float volume, Type type) {
  if (auto* s = source(type)) s->setVolume(volume);
}

void AudioManager::SetMute(bool mute, Type type) {
  if (auto* s = source(type)) s->setMute(mute);
}

void AudioManager::SetMute(bool mute) {
  SetMute(mute, Type::BGM);
  SetMute(mute, Type::SE);
}

bool AudioManager::IsMute(Type type) const {
  const auto* s = source(type);
  return s && s->mute();
}

// The coroutine holds its own reference to the token, so the flag stays readable to it after the
// reset here.
void AudioManager::cancelRoutine() {
  if (!executingRoutine) return;
  executingRoutine->cancelled = true;
  executingRoutine.reset();
}

// At the 257th clip the oldest entry is erased first, so the size never passes 256 and the
// reserved block is never outgrown.
void AudioManager::record(Type type, int32_t index) {
  if (playedHistory.capacity() < kHistoryLength) playedHistory.reserve(kHistoryLength);
  if (playedHistory.size() == kHistoryLength) playedHistory.erase(playedHistory.begin());
  playedHistory.push_back({type, index, Engine().time().frameCount()});
}

void AudioManager::assignAndPlay(int32_t index) {
  auto* bgm = bgmSource.get();
  if (!bgm) return;
  bgm->setClip(AudioConfig::Instance()->BGM.AudioList.at(static_cast<size_t>(index)));
  bgm->Play();
  record(Type::BGM, index);
}

void AudioManager::PlayBGM(Audio::BGM bgm) {
  const int32_t index = static_cast<int32_t>(bgm);
  if (index == currentBGMIndex) return;  // a paused track stays paused
  currentBGMIndex = index;
  cancelRoutine();
  assignAndPlay(index);
}

// Resetting the index lets a later PlayBGM of the same track get past its early return.
void AudioManager::StopBGM() {
  cancelRoutine();
  if (auto* bgm = bgmSource.get()) {
    bgm->Stop();
    bgm->setClip(nullptr);
  }
  currentBGMIndex = -1;
}

void AudioManager::PauseBGM() {
  cancelRoutine();
  if (auto* bgm = bgmSource.get()) bgm->Pause();
}

void AudioManager::ResumeBGM() {
  cancelRoutine();
  if (auto* bgm = bgmSource.get()) bgm->UnPause();
}

void AudioManager::ChangeBGM(Audio::BGM bgm) {
  // Stopping first makes the track start again even when it is the one already playing.
  StopBGM();
  PlayBGM(bgm);
}

// Has no same-track check, unlike PlayBGM, so the current track is restarted and faded in from
// silence.
void AudioManager::PlayBGMWithFade(Audio::BGM bgm, float fadeTime, std::function<void()> onCompleted) {
  currentBGMIndex = static_cast<int32_t>(bgm);
  cancelRoutine();
  assignAndPlay(currentBGMIndex);
  SetVolume(0);
  auto fade = std::make_shared<Fade>();
  // Stored before the routine starts: with a fadeTime of 0 the routine runs to its end without
  // waiting and compares its token with this field.
  executingRoutine = fade;
  fadeInBGM(fade, fadeTime, std::move(onCompleted)).Forget(Engine());
}

void AudioManager::StopBGMWithFade(float fadeTime, std::function<void()> onCompleted) {
  cancelRoutine();
  auto fade = std::make_shared<Fade>();
  executingRoutine = fade;
  fadeOutBGM(fade, fadeTime, std::move(onCompleted)).Forget(Engine());
}

void AudioManager::ChangeBGMWithFade(Audio::BGM bgm, float fadeTime, std::function<void()> onCompleted) {
  // The new track starts in the fade-out's completion, so the whole change takes about twice
  // fadeTime, and cancelling the fade-out also drops the new track and onCompleted.
  StopBGMWithFade(fadeTime, [this, bgm, fadeTime, onCompleted = std::move(onCompleted)]() mutable {
    PlayBGMWithFade(bgm, fadeTime, std::move(onCompleted));
  });
}

std::shared_ptr<engine::audio::AudioClip> AudioManager::GetPlayingBGMClip() const {
  const auto* bgm = bgmSource.get();
  return bgm ? bgm->clip() : nullptr;
}

// Leaves executingRoutine alone, so effects do not disturb a music fade.
void AudioManager::PlaySE(Audio::SE se) {
  if (auto* s = seSource.get()) {
    s->PlayOneShot(AudioConfig::Instance()->SE.AudioList.at(static_cast<size_t>(se)));
    record(Type::SE, static_cast<int32_t>(se));
  }
}

void AudioManager::StopSE() {
  if (auto* s = seSource.get()) s->Stop();
}

engine::task::Task<> AudioManager::fadeInBGM(std::shared_ptr<Fade> fade, float fadeTime,
                                              std::function<void()> onCompleted) {
  const double start = GameClock();
  // A fadeTime of 0 or less skips the loop, which also keeps the division below from ever seeing
  // 0. With fadeTime 2, after 0.5 s the volume is 0.25.
  while (GameClock() < start + fadeTime) {
    SetVolume(static_cast<float>((GameClock() - start) / fadeTime));
    co_await engine::task::Delay(Engine(), kFadeStep, engine::task::TimeKind::Realtime);
    // Tested straight after the wait, before the volume is touched, because a newer operation may
    // own the source by now.
    if (fade->cancelled) co_return;
  }
  SetVolume(1);
  // Cleared before the callback, so the callback sees no running fade and can start its own; the
  // comparison spares a newer fade's token.
  if (executingRoutine == fade) executingRoutine.reset();
  if (onCompleted) onCompleted();
}

engine::task::Task<> AudioManager::fadeOutBGM(std::shared_ptr<Fade> fade, float fadeTime,
                                               std::function<void()> onCompleted) {
  const double start = GameClock();
  // Fades from the present volume, not from 1: starting at 0.8 with fadeTime 2, after 0.5 s it is
  // 0.8 * 0.75 = 0.6.
  const float startVolume = GetVolume();
  while (GameClock() < start + fadeTime) {
    SetVolume(startVolume * static_cast<float>(1.0 - (GameClock() - start) / fadeTime));
    co_await engine::task::Delay(Engine(), kFadeStep, engine::task::TimeKind::Realtime);
    if (fade->cancelled) co_return;
  }
  // Set before the callback runs, so a PlayBGM of the same track from there is not taken for a
  // repeat.
  currentBGMIndex = -1;
  if (auto* bgm = bgmSource.get()) bgm->Stop();  // the clip and the last volume stay
  if (executingRoutine == fade) executingRoutine.reset();
  if (onCompleted) onCompleted();
}

}  // namespace Velunor
