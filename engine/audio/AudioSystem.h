#pragma once
// The audio output of one engine, owned by engine::Engine and reached through its context
// (EngineContext::audio()).
//
// With a device it plays sources through SDL_mixer; when no device is wanted (headless
// runs, tests) or none opens (no sound card: set SDL_AUDIODRIVER=dummy there), it runs
// silent and says so once in the log. Either way the sources keep their own state (playing,
// paused, time, one-shots, volume, mute) on the run's clock: every source advances by the
// frame's unscaled delta in the LateUpdate phase, except in the frame it started playing,
// so a clip of length L started in frame N stops playing in the frame whose unscaled time
// is L later. Nothing is heard while no AudioListener is enabled.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/loop/FrameLoop.h"

struct Mix_Chunk;

namespace engine::audio {

class AudioClip;
class AudioListener;
class SourceLink;

class AudioSystem {
 public:
  // `openDevice` false never touches the audio device.
  AudioSystem(FrameLoop& loop, bool openDevice);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool hasDevice() const { return device_; }
  // The listener volume, 0 to 1, applied to every source.
  float masterVolume() const { return masterVolume_; }
  void setMasterVolume(float volume);
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // For sources and listeners.
  void add(SourceLink& source);
  void remove(SourceLink& source);
  void add(AudioListener& listener);
  void remove(AudioListener& listener);
  // Output gain for a voice of this loudness: master volume, and silence with no listener.
  float outputGain(float loudness) const;
  // Starts a clip on a free mixer channel; -1 when silent or it cannot play.
  int startChannel(const AudioClip& clip, bool loop, float gain);
  void setChannelGain(int channel, const AudioClip& clip, float gain);
  void pauseChannel(int channel, const AudioClip& clip, bool paused);
  void stopChannel(int channel, const AudioClip& clip);

  // The LateUpdate step.
  void update();

 private:
  Mix_Chunk* chunkFor(const AudioClip& clip);
  // Whether `channel` still plays `clip`: channels are reused once a sound ends.
  bool owns(int channel, const AudioClip& clip);
  void refreshAll();

  struct Chunk {
    Handle<AudioClip> clip;
    Mix_Chunk* chunk;  // nullptr: it would not decode (said once)
  };

  FrameLoop& loop_;
  FrameLoop::HookId hook_ = 0;
  bool device_ = false;
  float masterVolume_ = 1;
  bool warnedNoListener_ = false;
  std::vector<SourceLink*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<Chunk> chunks_;
};

}  // namespace engine::audio
