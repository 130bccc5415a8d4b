/*
 * Plays one main clip and any number of overlapping one-shots, each as a voice with its own device
 * channel. The source keeps each voice's time itself: advance adds the frame's seconds and decides
 * when a voice ends or wraps, so playing state does not depend on asking the device. Volume, mute
 * and pause changes are pushed to the channels of all current voices. Voices can start only
 * between OnEnable and OnDisable, while system_ is set.
 */
#include "engine/audio/AudioSource.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine::audio {

void AudioSource::Reflect(content::Fields<AudioSource>& f) {
  f.optional("clip", &AudioSource::clip_)
      .optional("loop", &AudioSource::loop_)
      .optional("volume", &AudioSource::volume_)
      .optional("mute", &AudioSource::mute_)
      .optional("playOnAwake", &AudioSource::playOnAwake_);
}

bool AudioSource::live() const { return system_ != nullptr; }

void AudioSource::OnEnable() {
  // Content writes the field directly, past the clamp in setVolume, so the range is enforced here.
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  if (!context().hasAudio()) return;
  system_ = &context().audio();
  system_->add(*this);
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  // Must come before system_ is cleared, because halt needs it to stop the channels.
  Stop();
  if (system_) system_->remove(*this);
  system_ = nullptr;
}

// Setting the same clip again leaves it playing. A different one ends the main voice but not the
// one-shots, and stays silent until Play is called.
void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  if (main_) {
    halt(*main_);
    main_.reset();
  }
  clip_ = std::move(clip);
}

void AudioSource::setLoop(bool loop) { loop_ = loop; }

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  refresh();
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  refresh();
}

// Needs system_ set; callers check live first. The voice is built before its channel because
// gainOf reads its scale.
AudioSource::Voice AudioSource::start(std::shared_ptr<AudioClip> clip, float scale, bool loop) {
  Voice voice{std::move(clip), 0.0, scale, -1, context().time().frameCount()};
  voice.channel = system_->startChannel(*voice.clip, loop, gainOf(voice));
  // Reached by a one-shot added while paused: it waits with the others until UnPause. Play lifts
  // the pause before it starts anything.
  if (paused_) system_->pauseChannel(voice.channel, *voice.clip, true);
  return voice;
}

void AudioSource::halt(Voice& voice) {
  if (system_) system_->stopChannel(voice.channel, *voice.clip);
  voice.channel = -1;
}

float AudioSource::gainOf(const Voice& voice) const {
  if (!system_ || mute_) return 0.0f;
  // The two volumes multiply: a source at 0.5 playing a one-shot at 0.5 asks for 0.25.
  return system_->outputGain(volume_ * voice.scale);
}

void AudioSource::refresh() {
  if (!system_) return;
  if (main_) system_->setChannelGain(main_->channel, *main_->clip, gainOf(*main_));
  for (const Voice& v : oneShots_) system_->setChannelGain(v.channel, *v.clip, gainOf(v));
}

void AudioSource::Play() {
  if (!live()) {
    spdlog::warn("audio: cannot play a disabled audio source on '{}'", gameObject().path());
    return;
  }
  if (main_) halt(*main_);
  // The old voice goes before the pause is lifted, so it cannot sound again for a moment.
  // One-shots held by the pause do resume.
  main_.reset();
  if (paused_) UnPause();
  if (clip_) main_ = start(clip_, 1.0f, loop_);
}

void AudioSource::Stop() {
  if (main_) halt(*main_);
  main_.reset();
  for (Voice& v : oneShots_) halt(v);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  paused_ = true;
  if (!system_) return;
  if (main_) system_->pauseChannel(main_->channel, *main_->clip, true);
  for (const Voice& v : oneShots_) system_->pauseChannel(v.channel, *v.clip, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (!system_) return;
  if (main_) system_->pauseChannel(main_->channel, *main_->clip, false);
  for (const Voice& v : oneShots_) system_->pauseChannel(v.channel, *v.clip, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) return;
  if (!live()) {
    spdlog::warn("audio: cannot play a disabled audio source on '{}'", gameObject().path());
    return;
  }
  oneShots_.push_back(start(std::move(clip), std::max(0.0f, volumeScale), false));
}

// False while paused, even though the voices are kept.
bool AudioSource::isPlaying() const { return !paused_ && (main_ || !oneShots_.empty()); }

float AudioSource::time() const { return main_ ? static_cast<float>(main_->time) : 0.0f; }

namespace {
// Summed frame deltas land a hair off round numbers (thirty 1/60 s frames are not exactly
// 0.5 s); a voice this close to its end has reached it.
constexpr double kEndTolerance = 1e-6;
}  // namespace

void AudioSource::advance(double seconds, int64_t frame) {
  if (paused_) return;
  // Nothing has played yet of a voice started in this frame.
  auto step = [&](Voice& v) { return v.startFrame == frame ? 0.0 : seconds; };
  if (main_) {
    main_->time += step(*main_);
    const double length = main_->clip->length();
    if (main_->time >= length - kEndTolerance) {
      // A zero-length clip ends even when looping, which also keeps fmod from dividing by zero.
      if (loop_ && length > 0) {
        // Keeps the overshoot: at length 0.5, a time of 0.51 wraps to 0.01. A time just short of
        // the end passes through fmod unchanged, so the next line sends it to 0.
        main_->time = std::fmod(main_->time, length);
        if (main_->time >= length - kEndTolerance) main_->time = 0;
      } else {
        halt(*main_);  // the mixer has all but finished it; a loop switched off ends here
        main_.reset();
      }
    }
  }
  for (Voice& v : oneShots_) v.time += step(v);
  // One-shots are started without looping, so each is dropped once its time reaches the clip's
  // length.
  std::erase_if(oneShots_,
                [](const Voice& v) { return v.time >= v.clip->length() - kEndTolerance; });
}

}  // namespace engine::audio
