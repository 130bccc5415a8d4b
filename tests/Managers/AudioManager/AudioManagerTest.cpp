/*
 * Runs the audio manager in a real engine on generated silent clips and steps the engine frame by
 * frame to observe playback, fades and the start history. The fixture writes the clips and their
 * configuration to a temporary directory, points the resources there and only then starts the
 * manager. Tests read the results from the manager and from the two audio sources on its hidden
 * object. Sixty frames make one second, so frame counts stand for fade and playback times.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Managers/AudioManager/AudioManager.h"
#include "Managers/Config/AudioConfig.h"
#include "Managers/Config/KitContentTypes.h"
#include "Managers/Core/ManagersBehaviour.h"
#include "engine/assembly/ContentTypes.h"
#include "engine/assembly/Engine.h"
#include "engine/audio/AudioListener.h"
#include "engine/content/Resources.h"
#include "tests/support/KitTestSupport.h"

namespace Velunor {
namespace {

// A silent mono 16-bit WAV of the given length.
void WriteWav(const std::filesystem::path& file, double seconds) {
  // Each frame is one 2-byte sample; 5 seconds give 40,000 frames and 80,000 bytes.
  const uint32_t rate = 8000, frames = static_cast<uint32_t>(seconds * rate), bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8
  // for the data header, then the samples.
  u32(36 + bytes);
  out << "WAVEfmt ";
  // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per frame,
  // bits per sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(bytes);
  out << std::string(bytes, '\0');
}

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's dummy driver needs no sound device, so the tests also run on machines without one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The process id keeps test processes that run at the same time out of each other's files.
    root_ = std::filesystem::temp_directory_path() / ("railsketch-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "resources");
    std::filesystem::create_directories(root_ / "sounds");
    for (const char* clip : {"Theme", "Other", "Pop"}) {
      std::ofstream(root_ / "sounds" / (std::string(clip) + ".json")) << R"({"type": "AudioClip"})";
      WriteWav(root_ / "sounds" / (std::string(clip) + ".wav"), 5);
    }
    // The position in a list is the index used to play a clip: Theme is music 0, Other is music 1
    // and Pop is effect 0.
    std::ofstream(root_ / "resources/AudioConfig.json")
        << R"({"type": "AudioConfig", "BGM": {"AudioList": ["Theme", "Other"]}, "SE": {"AudioList": ["Pop"]}})";
    // The root, the content types and the scene are set up before the manager starts, so that its
    // assets resolve to the files above.
    engine_.resources().SetRoot(root_);
    engine::RegisterEngineContentTypes();
    RegisterKitContentTypes();
    engine_.scenes().createScene("Main");
    ManagersBehaviour::AttachTo(engine_.context());
    audio_ = AudioManager::Initialize();
  }
  void TearDown() override {
    // The kit is reset while the engine member still exists, and before the clip files are
    // deleted.
    ResetKitForTests();
    std::filesystem::remove_all(root_);
  }
  float volume() const { return audio_->GetVolume(); }
  // Relies on component order: the first source plays music, the second effects.
  const engine::audio::AudioSource& bgm() const {
    return *audio_->object()->getComponents<engine::audio::AudioSource>()[0];
  }

  std::filesystem::path root_;
  engine::Engine engine_;
  AudioManager* audio_ = nullptr;
  // Indexes into the test configuration's music list, cast because the playing methods take the
  // enum type.
  static constexpr auto kTheme = static_cast<Audio::BGM>(0);
  static constexpr auto kOther = static_cast<Audio::BGM>(1);
};

TEST_F(AudioManagerTest, HiddenObjectCarriesTwoSourcesAndAListener) {
  engine::GameObject* go = audio_->object();
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "~AudioManager");
  EXPECT_EQ(go->scene(), &engine_.scenes().persistentScene());
  const auto sources = go->getComponents<engine::audio::AudioSource>();
  // Must stop the test on failure, because both sources are indexed next.
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_TRUE(sources[0]->loop());
  EXPECT_FALSE(sources[1]->loop());
  EXPECT_NE(go->getComponent<engine::audio::AudioListener>(), nullptr);
}

TEST_F(AudioManagerTest, PlayWithTheCurrentIndexDoesNothingEvenWhenPausedAndChangeRestarts) {
  audio_->PlayBGM(kTheme);
  engine_.runFrames(60);
  audio_->PauseBGM();
  // The index is still current, so the call returns without resuming; the position stays at one
  // second.
  audio_->PlayBGM(kTheme);
  EXPECT_TRUE(bgm().isPaused()) << "a paused track stays paused";
  EXPECT_NEAR(bgm().time(), 1.0, 0.05);
  audio_->ChangeBGM(kTheme);
  EXPECT_FALSE(bgm().isPaused());
  EXPECT_NEAR(bgm().time(), 0.0, 1e-6) << "a change starts the track from its beginning";
  audio_->StopBGM();
  EXPECT_EQ(audio_->GetPlayingBGMClip(), nullptr);
  // -1 means that no track is current, so a later PlayBGM with any index starts it.
  EXPECT_EQ(audio_->currentBGM(), -1);
}

TEST_F(AudioManagerTest, FadesFollowTheGameClockInRealTimeSteps) {
  bool done = false;
  audio_->PlayBGMWithFade(kTheme, 1.0f, [&] { done = true; });
  // The volume drops to 0 within the call, before any frame has run.
  EXPECT_EQ(volume(), 0.0f);
  engine_.runFrames(30);
  EXPECT_NEAR(volume(), 0.5, 0.05);
  EXPECT_FALSE(done);
  // 62 frames in total, slightly more than the 60 of a one-second fade, to allow for the step on
  // which it completes.
  engine_.runFrames(32);
  EXPECT_TRUE(done);
  EXPECT_EQ(volume(), 1.0f);

  // After a fade-out the volume stays near 0; PlayBGM plays at it, a fade-in ends at 1.
  done = false;
  audio_->StopBGMWithFade(0.5f, [&] { done = true; });
  engine_.runFrames(40);
  EXPECT_TRUE(done);
  EXPECT_EQ(audio_->currentBGM(), -1);
  EXPECT_LT(volume(), 0.1f);
  // PlayBGM leaves the volume as it is, so a track started after a fade-out is nearly silent.
  audio_->PlayBGM(kOther);
  EXPECT_LT(volume(), 0.1f);

  // Time scale 0: the fade keeps stepping and never ends, until another operation stops it.
  engine_.time().setTimeScale(0);
  done = false;
  audio_->PlayBGMWithFade(kTheme, 1.0f, [&] { done = true; });
  // Two seconds of frames for a one-second fade, yet no game time passes.
  engine_.runFrames(120);
  EXPECT_FALSE(done);
  EXPECT_TRUE(audio_->isFading());
  audio_->PauseBGM();
  EXPECT_FALSE(audio_->isFading());
  engine_.time().setTimeScale(1);
  engine_.runFrames(120);
  EXPECT_FALSE(done) << "a stopped fade never calls its completion";
}

TEST_F(AudioManagerTest, ZeroLengthFadesFinishWithinTheCall) {
  int completions = 0;
  audio_->PlayBGMWithFade(kTheme, 0, [&] { ++completions; });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(volume(), 1.0f);
  // A negative length is treated like zero: the track stops and the completion runs before the
  // call returns.
  audio_->StopBGMWithFade(-1, [&] { ++completions; });
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(bgm().isPlaying());
}

TEST_F(AudioManagerTest, AChangeInterruptedDuringItsFadeOutNeverStartsTheNewTrack) {
  audio_->PlayBGM(kTheme);
  bool done = false;
  audio_->ChangeBGMWithFade(kOther, 0.5f, [&] { done = true; });
  // Ten of the thirty fade-out frames, so the new track has not started yet.
  engine_.runFrames(10);
  audio_->PlayBGM(kTheme);  // still the current index: does not interrupt
  EXPECT_TRUE(audio_->isFading());
  audio_->StopBGM();
  engine_.runFrames(120);
  EXPECT_FALSE(done);
  EXPECT_EQ(audio_->GetPlayingBGMClip(), nullptr);

  // Uninterrupted, the whole change lasts two fade times and ends at full volume.
  audio_->PlayBGM(kTheme);
  audio_->ChangeBGMWithFade(kOther, 0.5f, [&] { done = true; });
  // 45 frames are 0.75 seconds, halfway through the fade-in; the next 30 take it past the full
  // second.
  engine_.runFrames(45);
  EXPECT_FALSE(done);
  engine_.runFrames(30);
  EXPECT_TRUE(done);
  EXPECT_EQ(audio_->GetPlayingBGMClip()->name(), "Other");
  EXPECT_EQ(volume(), 1.0f);
}

TEST_F(AudioManagerTest, EffectsOverlapAndStopTogether) {
  // The same effect twice: the second adds a voice instead of cutting off the first.
  audio_->PlaySE(static_cast<Audio::SE>(0));
  audio_->PlaySE(static_cast<Audio::SE>(0));
  const auto* se = audio_->object()->getComponents<engine::audio::AudioSource>()[1];
  EXPECT_EQ(se->oneShotCount(), 2);
  audio_->StopSE();
  EXPECT_EQ(se->oneShotCount(), 0);
  audio_->SetMute(true);
  EXPECT_TRUE(audio_->IsMute(AudioManager::Type::BGM));
  EXPECT_TRUE(audio_->IsMute(AudioManager::Type::SE));
}

// The record of what was started: music starts that change the track and every effect, in
// order with their frames; a PlayBGM that changes nothing is not a start; the oldest go
// once the record is full.
TEST_F(AudioManagerTest, RecordsEveryClipItStartsInOrderAndKeepsTheLatest) {
  audio_->PlayBGM(kTheme);
  engine_.runFrame(1.0 / 60);
  audio_->PlayBGM(kTheme);  // the current track: nothing starts
  audio_->PlaySE(static_cast<Audio::SE>(0));
  // The music started one frame earlier, hence frame - 1 in its entry.
  const int64_t frame = engine_.time().frameCount();
  using P = AudioManager::Played;
  ASSERT_EQ(audio_->history().size(), 2u);
  EXPECT_EQ(audio_->history()[0], (P{AudioManager::Type::BGM, 0, frame - 1}));
  EXPECT_EQ(audio_->history()[1], (P{AudioManager::Type::SE, 0, frame}));

  // With the two earlier entries and the final change, three more starts than fit. The first music
  // entry and two effects drop out, leaving an effect in front.
  for (size_t i = 0; i < AudioManager::kHistoryLength; ++i) audio_->PlaySE(static_cast<Audio::SE>(0));
  audio_->ChangeBGM(kOther);
  ASSERT_EQ(audio_->history().size(), AudioManager::kHistoryLength);
  EXPECT_EQ(audio_->history().front().type, AudioManager::Type::SE) << "the oldest went first";
  EXPECT_EQ(audio_->history().back(), (P{AudioManager::Type::BGM, 1, frame}));
}

}  // namespace
}  // namespace Velunor
