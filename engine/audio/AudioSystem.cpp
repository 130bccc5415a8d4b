#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"

namespace engine::audio {
namespace {
constexpr int kChannels = 32;
// SDL_mixer has one output per process: the first engine that opens it holds it until it
// goes, and any other engine meanwhile runs silent (sources still keep their state).
bool g_mixerHeld = false;

#ifdef __EMSCRIPTEN__
// A browser starts a page's audio suspended and resumes it only from the handler of an input
// that counts as the user's gesture: a touch's end, a click, a key, never a touch's start.
// SDL's own resume listens to touchstart (and the page swallows the mouse events a tap would
// make), so on a phone the sound would never start: resume on every gesture until it runs.
// Until then the mixer is simply not asked for samples: the game runs silent, without errors.
// clang-format off
EM_JS(void, ResumeAudioOnFirstGesture, (), {
  const sdl = Module["SDL2"];
  const context = sdl && sdl.audioContext;
  if (!context || context.state !== "suspended") return;
  const kinds = ["touchend", "pointerup", "mousedown", "keydown", "click"];
  const resume = () => { if (context.state === "suspended") context.resume(); };
  const done = () => {
    if (context.state === "suspended") return;
    kinds.forEach((kind) => document.removeEventListener(kind, resume, true));
    context.removeEventListener("statechange", done);
    if (context.state === "running") out("audio: sound on after the first input");
  };
  kinds.forEach((kind) => document.addEventListener(kind, resume, true));
  context.addEventListener("statechange", done);
  out("audio: silent until the first touch, click or key (the browser's rule)");
});
// clang-format on
#endif
}  // namespace

AudioSystem::AudioSystem(FrameLoop& loop, bool openDevice) : loop_(loop) {
  sources_.reserve(16);
  hook_ = loop_.addHook(FrameLoop::Phase::LateUpdate, [this] { update(); });
  if (!openDevice) {
    spdlog::debug("audio: no device wanted; running silent");
    return;
  }
  if (g_mixerHeld) {
    spdlog::warn("audio: another engine holds the audio device; running silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    spdlog::warn("audio: no audio device ({}); running silent", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  device_ = true;
  g_mixerHeld = true;
  spdlog::info("audio: playing through '{}'", SDL_GetCurrentAudioDriver());
#ifdef __EMSCRIPTEN__
  ResumeAudioOnFirstGesture();
#endif
}

AudioSystem::~AudioSystem() {
  loop_.removeHook(hook_);
  for (SourceLink* source : sources_) source->leftSystem();
  if (device_) {
    Mix_HaltChannel(-1);
    for (const Chunk& c : chunks_)
      if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerHeld = false;
  }
}

void AudioSystem::setMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  refreshAll();
}

void AudioSystem::add(SourceLink& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
    sources_.push_back(&source);
}

void AudioSystem::remove(SourceLink& source) { std::erase(sources_, &source); }

void AudioSystem::add(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end()) return;
  listeners_.push_back(&listener);
  if (listeners_.size() == 1) refreshAll();
}

void AudioSystem::remove(AudioListener& listener) {
  std::erase(listeners_, &listener);
  if (listeners_.empty()) refreshAll();
}

float AudioSystem::outputGain(float loudness) const {
  return listeners_.empty() ? 0.0f : loudness * masterVolume_;
}

void AudioSystem::refreshAll() {
  for (SourceLink* source : sources_) source->refresh();
}

Mix_Chunk* AudioSystem::chunkFor(const AudioClip& clip) {
  for (const Chunk& c : chunks_)
    if (c.clip.get() == &clip) return c.chunk;
  // Clips unloaded since keep no chunk alive.
  std::erase_if(chunks_, [](const Chunk& c) {
    if (c.clip) return false;
    if (c.chunk) Mix_FreeChunk(c.chunk);
    return true;
  });
  SDL_RWops* rw = SDL_RWFromConstMem(clip.data().data(), static_cast<int>(clip.data().size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk)
    spdlog::warn("audio: cannot decode clip '{}' ({}); it plays silently", clip.name(),
                 Mix_GetError());
  chunks_.push_back({Handle<AudioClip>(const_cast<AudioClip*>(&clip)), chunk});
  return chunk;
}

int AudioSystem::startChannel(const AudioClip& clip, bool loop, float gain) {
  if (!device_) return -1;
  if (listeners_.empty() && !warnedNoListener_) {
    warnedNoListener_ = true;
    spdlog::warn("audio: no AudioListener is enabled; nothing will be heard");
  }
  Mix_Chunk* chunk = chunkFor(clip);
  if (!chunk) return -1;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  return channel;
}

bool AudioSystem::owns(int channel, const AudioClip& clip) {
  if (!device_ || channel < 0) return false;
  for (const Chunk& c : chunks_)
    if (c.clip.get() == &clip)
      return c.chunk && Mix_GetChunk(channel) == c.chunk && Mix_Playing(channel);
  return false;
}

void AudioSystem::setChannelGain(int channel, const AudioClip& clip, float gain) {
  if (owns(channel, clip))
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

void AudioSystem::pauseChannel(int channel, const AudioClip& clip, bool paused) {
  if (!owns(channel, clip)) return;
  if (paused) {
    Mix_Pause(channel);
  } else {
    Mix_Resume(channel);
  }
}

void AudioSystem::stopChannel(int channel, const AudioClip& clip) {
  if (owns(channel, clip)) Mix_HaltChannel(channel);
}

void AudioSystem::update() {
  const Time& time = loop_.context().time();
  for (SourceLink* source : sources_) source->advance(time.unscaledDeltaTime(), time.frameCount());
}

}  // namespace engine::audio
