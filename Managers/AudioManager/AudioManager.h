#pragma once
// The kit's audio service: one looping music track at a time and any number of overlapping
// sound effects, chosen by index into AudioConfig's clip lists; volume and mute per channel,
// pause and resume of the music, and timed fades of the music volume. A fade follows the game
// clock (it speeds up and slows down with the time scale) while its steps are spaced 1/30 s
// of real time apart. Starting any music operation stops a running fade where it is, and a
// stopped fade never calls its completion. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Managers/Core/SimpleManagerBase.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"

namespace Velunor {

// Indexes into AudioConfig's clip lists, named after the clips they pick (the lists in
// content/resources/AudioConfig.json hold them in this order).
class Audio {
 public:
  enum class BGM : int32_t { MusicLoop = 0 };
  enum class SE : int32_t {
    RailClick = 0,
    Board = 1,
    Horn = 2,
    PickUpChime = 3,
    Crash = 4,
    Fanfare = 5,
    FailSting = 6,
    UITap = 7,
  };
};

class AudioManager : public SimpleManagerBase<AudioManager> {
 public:
  static constexpr float DefaultFadeTime = 1.0f;
  enum class Type : int32_t { BGM = 0, SE = 1 };

  // One clip started on a channel: what a run has played, in order, whether or not a device
  // made it heard (tests and diagnostics read it; silent runs record the same).
  struct Played {
    Type type;
    int32_t index;
    int64_t frame;
    bool operator==(const Played&) const = default;
  };
  static constexpr size_t kHistoryLength = 256;

  // Hosts the fade routines on the hidden audio object.
  class AudioBehaviour : public engine::Component {};

  void OnInitialize() override;

  float GetVolume(Type type = Type::BGM) const;
  void SetVolume(float volume, Type type = Type::BGM);
  void SetMute(bool mute, Type type);
  void SetMute(bool mute);
  bool IsMute(Type type) const;

  void PlayBGM(Audio::BGM bgm);
  void StopBGM();
  void PauseBGM();
  void ResumeBGM();
  void ChangeBGM(Audio::BGM bgm);
  void PlayBGMWithFade(Audio::BGM bgm, float fadeTime = DefaultFadeTime, std::function<void()> onCompleted = {});
  void StopBGMWithFade(float fadeTime = DefaultFadeTime, std::function<void()> onCompleted = {});
  void ChangeBGMWithFade(Audio::BGM bgm, float fadeTime = DefaultFadeTime, std::function<void()> onCompleted = {});
  std::shared_ptr<engine::audio::AudioClip> GetPlayingBGMClip() const;

  void PlaySE(Audio::SE se);
  void StopSE();

  // The last kHistoryLength clips started, oldest first.
  const std::vector<Played>& history() const { return playedHistory; }

  int32_t currentBGM() const { return currentBGMIndex; }
  bool isFading() const { return executingRoutine != nullptr; }
  engine::GameObject* object() const { return audioObject.get(); }

 private:
  // A running fade; cancelling marks it so that it ends at its next step without touching
  // the volume or calling its completion (the routine itself runs detached).
  struct Fade {
    bool cancelled = false;
  };
  void cancelRoutine();
  engine::task::Task<> fadeInBGM(std::shared_ptr<Fade> fade, float fadeTime, std::function<void()> onCompleted);
  engine::task::Task<> fadeOutBGM(std::shared_ptr<Fade> fade, float fadeTime, std::function<void()> onCompleted);
  engine::audio::AudioSource* source(Type type) const;
  void assignAndPlay(int32_t index);
  void record(Type type, int32_t index);

  engine::Handle<engine::audio::AudioSource> bgmSource;
  engine::Handle<engine::audio::AudioSource> seSource;
  std::shared_ptr<Fade> executingRoutine;
  engine::Handle<engine::GameObject> audioObject;
  engine::Handle<AudioBehaviour> behaviour;
  int32_t currentBGMIndex = -1;
  // Its whole length is reserved at the first clip: a clip started during play allocates
  // nothing (a deque would take a new block every few clips).
  std::vector<Played> playedHistory;
};

}  // namespace Velunor
