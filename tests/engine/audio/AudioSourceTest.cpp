/*
 * Tests how an audio source keeps time and state, how clips load as content and how one audio
 * system at a time holds the device. Time moves only when the engine runs frames of 1/60 s, so
 * each expected position is a count of frames: 15 frames are 0.25 s. Most source tests run without
 * a device and read the state that frames, Play, Pause and Stop leave behind. The clip tests write
 * descriptors and sound files to a temporary folder, and the device tests choose the driver
 * through the environment before they build an engine.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentError.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/SoundBytes.h"

namespace engine::audio {
namespace {

// The clip is silent, mono and 8000 Hz; the tests depend on its length alone.
std::shared_ptr<AudioClip> Clip(double seconds) {
  return AudioClip::FromBytes(test::Wav(seconds), "test");
}

// Silent runs (no device) keep the whole source state; the audio manager's tests rely on it.
class AudioSourceTest : public ::testing::Test {
 protected:
  // Play on awake is switched off so that each test decides when sound starts. The object's name
  // matters too: the test of a disabled source looks for it in the log.
  AudioSourceTest() {
    engine_.scenes().createScene("Main");
    GameObject& o = GameObject::Create(engine_.context(), "~AudioManager");
    o.addComponent<AudioListener>();
    source_ = &o.addComponent<AudioSource>();
    source_->setPlayOnAwake(false);
  }
  Engine engine_;
  // Owned by its game object, and so valid only as long as engine_.
  AudioSource* source_;
};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthThenStops) {
  ASSERT_FALSE(engine_.audio().hasDevice());
  source_->setClip(Clip(0.5));
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
  engine_.runFrames(15);
  EXPECT_NEAR(source_->time(), 0.25f, 1e-4);
  // The clip lasts 30 frames. After 15 + 14 = 29 it still plays, and the single frame that follows
  // ends it and puts the time back to 0.
  engine_.runFrames(14);
  EXPECT_TRUE(source_->isPlaying());
  engine_.runFrame();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->time(), 0.0f);

  // Started during a frame: nothing of it has played by that frame's end.
  struct PlayOnUpdate : Component {
    AudioSource* source = nullptr;
    void Update() override {
      // The pointer is cleared before playing, so only the first update starts the clip. A Play in
      // each update would start it over each time, and the 1/60 s expected after the second frame
      // would never be reached.
      if (source) std::exchange(source, nullptr)->Play();
    }
  };
  GameObject::Create(engine_.context(), "Starter").addComponent<PlayOnUpdate>().source = source_;
  engine_.runFrame();
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_EQ(source_->time(), 0.0f);
  engine_.runFrame();
  EXPECT_NEAR(source_->time(), 1 / 60.0f, 1e-5);
}

TEST_F(AudioSourceTest, ALoopWrapsAndPlaysOnUntilStopped) {
  source_->setClip(Clip(0.5));
  source_->setLoop(true);
  source_->Play();
  engine_.runFrames(45);  // 0.75 s played
  EXPECT_TRUE(source_->isPlaying());
  // 0.75 s into a loop of 0.5 s is 0.25 s into the second round.
  EXPECT_NEAR(source_->time(), 0.25f, 1e-4);
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->time(), 0.0f);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionPlayStartsOverAndMuteKeepsPlaying) {
  source_->setClip(Clip(1.0));
  source_->Play();
  engine_.runFrames(30);
  source_->Pause();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(source_->isPaused());
  // 60 frames are a full second, more than the clip had left, so a clock that ran on while paused
  // would have ended it.
  engine_.runFrames(60);
  EXPECT_NEAR(source_->time(), 0.5f, 1e-4) << "paused time does not pass";
  source_->UnPause();
  engine_.runFrames(15);
  EXPECT_NEAR(source_->time(), 0.75f, 1e-4);
  source_->setMute(true);
  // Six frames add 0.1 s to 0.75 s: a muted source's clock runs as before.
  engine_.runFrames(6);
  EXPECT_TRUE(source_->isPlaying()) << "muted, not stopped";
  EXPECT_NEAR(source_->time(), 0.85f, 1e-4);
  // Play on a paused source does not resume it as UnPause does: it drops the pause and begins at
  // 0.
  source_->Pause();
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_FALSE(source_->isPaused());
  EXPECT_EQ(source_->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClipAndStopEndsThemAll) {
  // The source has no clip of its own here, so whatever isPlaying reports comes from the
  // one-shots.
  source_->PlayOneShot(Clip(0.5), 0.5f);
  engine_.runFrames(10);
  source_->PlayOneShot(Clip(0.5));
  EXPECT_EQ(source_->oneShotCount(), 2);
  EXPECT_TRUE(source_->isPlaying()) << "one-shots count as playing";
  // The first one-shot lasts 30 frames and has now had 10 + 21 = 31. The second began 10 frames
  // later and has had 21, so it remains.
  engine_.runFrames(21);
  EXPECT_EQ(source_->oneShotCount(), 1) << "the first has ended";
  source_->Pause();
  EXPECT_FALSE(source_->isPlaying());
  // The pause is lifted first, so that Stop is seen to end a one-shot that is running.
  source_->UnPause();
  source_->Stop();
  EXPECT_EQ(source_->oneShotCount(), 0);
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedAndANewClipStopsTheOldOne) {
  source_->setVolume(1.5f);
  EXPECT_EQ(source_->volume(), 1.0f);
  source_->setVolume(-1);
  EXPECT_EQ(source_->volume(), 0.0f);
  source_->setClip(Clip(1));
  source_->Play();
  source_->PlayOneShot(Clip(1));
  // Replacing the clip ends the old one and resets the time, but one-shots do not belong to the
  // clip and continue. The new clip waits for its own Play.
  source_->setClip(Clip(1));
  EXPECT_EQ(source_->time(), 0.0f);
  EXPECT_TRUE(source_->isPlaying()) << "the one-shot goes on";
  engine_.runFrame();
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
}

TEST_F(AudioSourceTest, ADisabledSourceDoesNotPlayAndDisablingStopsIt) {
  source_->setClip(Clip(1));
  source_->Play();
  source_->setEnabled(false);
  EXPECT_FALSE(source_->isPlaying());
  // The capture starts after the source was disabled, so the message it finds comes from the
  // refused Play.
  LogCapture log;
  source_->Play();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(log.contains("cannot play a disabled audio source on '~AudioManager'"));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysTheClipWhenTheSourceIsEnabled) {
  GameObject& o = GameObject::Create(engine_.context(), "Music");
  // The object is inactive while it is put together. On an active one the source would be enabled
  // before it had a clip, and there would be nothing to play.
  o.setActive(false);
  auto& music = o.addComponent<AudioSource>();
  music.setClip(Clip(1));
  EXPECT_FALSE(music.isPlaying());
  o.setActive(true);
  EXPECT_TRUE(music.isPlaying());
}

class AudioClipAssetTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running side by side apart, and
  // clearing it first removes what an earlier run may have left. The content types are registered
  // so that the "AudioClip" in a descriptor is known.
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() / ("railsketch-audio-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sounds");
    resources_.SetRoot(root_);
    RegisterEngineContentTypes();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a test loads it. Binary mode keeps the sample bytes unchanged.
    std::ofstream(root_ / "sounds" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "sounds" / name) << text;
  }
  std::filesystem::path root_;
  // Clips load without an engine: they need none.
  Resources resources_;
};

TEST_F(AudioClipAssetTest, LoadsByNameFromSoundsBesideItsDescriptor) {
  // With no "file" field the sound is looked for under the descriptor's own name, here Jump.wav.
  // Music names its file instead.
  write("Jump.json", R"({"type": "AudioClip"})");
  write("Jump.wav", test::Wav(0.25));
  write("Music.json", R"({"type": "AudioClip", "file": "theme.ogg"})");
  write("theme.ogg", test::Ogg(44100 * 3, 44100, 2));
  auto jump = resources_.Load<AudioClip>("Jump");
  EXPECT_FLOAT_EQ(jump->length(), 0.25f);
  EXPECT_EQ(jump->file(), "Jump.wav");
  auto music = resources_.Load<AudioClip>("Music");
  EXPECT_FLOAT_EQ(music->length(), 3.0f);
  EXPECT_EQ(music->channels(), 2);
}

TEST_F(AudioClipAssetTest, MissingOrBrokenSoundsNameTheDescriptorAndTheField) {
  write("Silent.json", R"({"type": "AudioClip"})");
  write("Broken.json", R"({"type": "AudioClip", "file": "broken.wav"})");
  // These 16 bytes are a RIFF header followed by an unknown tag, so the file passes as a WAV but
  // has no format chunk.
  write("broken.wav", "RIFF....WAVEjunk");
  write("Escape.json", R"({"type": "AudioClip", "file": "../secret.wav"})");
  struct Case {
    const char* name;
    const char* problem;
  };
  const Case cases[] = {
      {"Silent", "no Silent.wav or Silent.ogg beside it"},
      {"Broken", "broken.wav: no format chunk"},
      {"Escape", "is not a file name in the same folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      resources_.Load<AudioClip>(c.name);
      ADD_FAILURE() << "loaded";
    } catch (const content::ContentError& e) {
      // The error points at the JSON descriptor, even where the fault lies in the sound file,
      // since the descriptor's "file" field is what led there.
      EXPECT_EQ(e.file(), (root_ / "sounds" / (std::string(c.name) + ".json")).string());
      EXPECT_EQ(e.field(), "file");
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
    }
  }
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The old value is copied into a string at once, because setenv may invalidate the pointer that
  // getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  // Kept as a pointer, not a copy: the name must outlive this object, as a string literal does.
  const char* name_;
  std::string old_;
};

TEST(AudioDevice, TheDummyDriverPlaysWithTheSameState) {
  // Declared before the engine, so the driver is chosen when the engine opens its device and the
  // variable is restored only after the engine has gone.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Engine engine({.audioDevice = true});
  ASSERT_TRUE(engine.audio().hasDevice());
  engine.scenes().createScene("Main");
  GameObject& o = GameObject::Create(engine.context(), "Speaker");
  o.addComponent<AudioListener>();
  auto& source = o.addComponent<AudioSource>();
  source.setClip(Clip(0.5));
  source.Play();
  source.PlayOneShot(Clip(0.25));
  source.setVolume(0.5f);
  // The one-shot lasts 15 frames and the clip 30. After 16 frames only the clip is left, and 15
  // more bring it to 31, past its end. The pause between takes no frame and so costs no time.
  engine.runFrames(16);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.oneShotCount(), 0);
  source.Pause();
  source.UnPause();
  engine.runFrames(15);
  EXPECT_FALSE(source.isPlaying());
}

TEST(AudioDevice, WithoutADeviceItRunsSilentAndSaysSoOnce) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  // The capture has to exist before the engine, which reports the missing device while it is being
  // built or used.
  LogCapture log;
  Engine engine({.audioDevice = true});
  EXPECT_FALSE(engine.audio().hasDevice());
  engine.scenes().createScene("Main");
  auto& source = GameObject::Create(engine.context(), "Speaker").addComponent<AudioSource>();
  source.setClip(Clip(0.1));
  source.Play();
  source.PlayOneShot(Clip(0.1));
  // The clip and the one-shot last 6 frames each. Both run out on time without a device, and
  // neither adds a second message about it.
  engine.runFrames(10);
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.find("running silent") != std::string::npos; }),
            1);
  EXPECT_FALSE(source.isPlaying());
}

// The mixer is one per process: while one engine's audio holds it, another's runs silent
// instead of reopening it (and closing it under the first when it goes).
TEST(AudioDevice, OneSystemHoldsTheDeviceAndHandsItOnWhenItGoes) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  LogCapture log;
  // This engine asks for no device, so the mixer is free for the first of the systems built below.
  // It is declared before them because they use its loop.
  Engine engine;
  auto holder = std::make_unique<AudioSystem>(engine.loop(), true);
  ASSERT_TRUE(holder->hasDevice());
  {
    AudioSystem other(engine.loop(), true);
    EXPECT_FALSE(other.hasDevice());
    EXPECT_TRUE(log.contains("another engine holds the audio device"));
  }
  // The other system has been destroyed by now; since it never held the device, its end must not
  // close it.
  EXPECT_TRUE(holder->hasDevice());
  holder.reset();
  // Built only after the holder is gone: a system built earlier would have found the device taken.
  AudioSystem next(engine.loop(), true);
  EXPECT_TRUE(next.hasDevice());
}

}  // namespace
}  // namespace engine::audio
