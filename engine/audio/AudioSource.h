#pragma once
// A sound emitter on a scene object: one main clip (Play, Stop, Pause, UnPause, loop) and
// any number of overlapping one-shots (PlayOneShot). Volume and mute apply to all of them;
// a muted source keeps playing, silently. Pause and Stop act on the one-shots too, and
// isPlaying is true while the main clip or any one-shot plays and the source is not
// paused. Its state is exact in silent runs as well (see AudioSystem). A source plays only
// while it is active and enabled; disabling it stops it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/core/Component.h"

namespace engine::audio {

class AudioClip;
class AudioSystem;

// What the audio system needs from a source it mixes.
class SourceLink {
 public:
  // Volume, mute, the master volume or the listeners changed: tell the mixer.
  virtual void refresh() = 0;
  // The LateUpdate step: `seconds` of unscaled time have passed; `frame` is this frame.
  virtual void advance(double seconds, int64_t frame) = 0;
  // The system is going away while the source is still in it.
  virtual void leftSystem() = 0;

 protected:
  ~SourceLink() = default;
};

class AudioSource : public Component, private SourceLink {
 public:
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A new clip stops the main clip (one-shots go on).
  void setClip(std::shared_ptr<AudioClip> clip);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  float volume() const { return volume_; }
  // Clamped to [0, 1].
  void setVolume(float volume);
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }

  // The main clip from its beginning (a playing or paused one starts over); un-pauses.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // `clip` once more, overlapping whatever plays, at volume x `volumeScale`.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip (kept while paused, 0 when stopped).
  float time() const;
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  static void Reflect(content::Fields<AudioSource>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double time;
    float scale;
    int channel;
    int64_t startFrame;
  };

  Voice start(std::shared_ptr<AudioClip> clip, float scale, bool loop);
  void halt(Voice& voice);
  float gainOf(const Voice& voice) const;
  void refresh() override;
  void advance(double seconds, int64_t frame) override;
  void leftSystem() override { system_ = nullptr; }
  bool live() const;

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  bool playOnAwake_ = true;
  bool paused_ = false;
  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  AudioSystem* system_ = nullptr;  // set while enabled
};

}  // namespace engine::audio
