// The game's sounds as a player hears them: stage plays on the shipped game scene with the
// audio manager started as the program starts it (no device: the manager's record is what
// was played), and the clip lists of AudioConfig against the names the code plays them by.
#include <gtest/gtest.h>

#include <algorithm>

#include "Managers/AudioManager/AudioManager.h"
#include "Managers/Config/AudioConfig.h"
#include "engine/audio/AudioClip.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

// Up from the start platform's end and onto the destination: the line the fixture stages
// put their passenger and their car on.
const std::vector<engine::Vec3> kStraight = {{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}};

using Velunor::Audio;
using Velunor::AudioManager;
using Cue = Audio::SE;

std::string Name(Cue cue) {
  switch (cue) {
    case Cue::RailClick: return "RailClick";
    case Cue::Board: return "Board";
    case Cue::Horn: return "Horn";
    case Cue::PickUpChime: return "PickUpChime";
    case Cue::Crash: return "Crash";
    case Cue::Fanfare: return "Fanfare";
    case Cue::FailSting: return "FailSting";
    case Cue::UITap: return "UITap";
  }
  return "?";
}

// The effects played so far, by name.
std::vector<std::string> Effects() {
  std::vector<std::string> out;
  for (const AudioManager::Played& p : AudioManager::Instance()->history())
    if (p.type == AudioManager::Type::SE) out.push_back(Name(static_cast<Cue>(p.index)));
  return out;
}

// Whether `expected` appears in `played` in that order (other sounds may come between).
testing::AssertionResult InOrder(const std::vector<std::string>& played,
                                 const std::vector<std::string>& expected) {
  auto it = played.begin();
  for (const std::string& want : expected) {
    it = std::find(it, played.end(), want);
    if (it == played.end()) {
      std::string all;
      for (const std::string& p : played) all += p + " ";
      return testing::AssertionFailure() << "no " << want << " in order; played: " << all;
    }
    ++it;
  }
  return testing::AssertionSuccess();
}

struct PlayCase {
  const char* stage;
  bool cleared;
  std::vector<std::string> expected;
};
// Printed by name, so the test's name stays the same from build to build.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.stage; }

class GameSoundTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(GameSoundTest, APlayedStageSoundsItsMomentsInOrder) {
  const PlayCase& c = GetParam();
  GameplayHarness h(c.stage);
  ASSERT_NE(AudioManager::Instance(), nullptr) << "the start-up starts the audio manager";
  EXPECT_EQ(AudioManager::Instance()->currentBGM(), static_cast<int32_t>(Audio::BGM::MusicLoop))
      << "the music loop runs from the start";
  ASSERT_GE(h.DriveStroke(kStraight), 0);
  const char* panel = c.cleared ? "Succeeded" : "Failed";
  ASSERT_GT(h.RunUntil([&] { return h.Visible(panel); }, 600), 0);
  h.Tap();
  h.RunFrames(2);
  const std::vector<std::string> played = Effects();
  EXPECT_TRUE(InOrder(played, c.expected));
  // The rail is laid segment by segment, and each one clicks.
  EXPECT_GT(std::count(played.begin(), played.end(), "RailClick"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Plays, GameSoundTest,
    ::testing::Values(
        // The train stands ready with a toot, the rail clicks as it is laid, the riders hop
        // aboard, the horn sounds as it leaves, the fanfare greets it, the panel is tapped.
        PlayCase{"StageStraight", true,
                 {"Horn", "RailClick", "Board", "Horn", "Fanfare", "UITap"}},
        PlayCase{"StageGimmick", true, {"Horn", "RailClick", "Board", "Horn", "PickUpChime", "Fanfare"}},
        PlayCase{"StageCar", false, {"Horn", "RailClick", "Board", "Horn", "Crash", "FailSting", "UITap"}}),
    [](const auto& info) { return std::string(info.param.stage); });

TEST(GameSoundConfigTest, EveryCueNamesItsClipInAudioConfig) {
  GameplayHarness h("StageStraight");
  const auto config = Velunor::AudioConfig::Instance();
  const Cue cues[] = {Cue::RailClick, Cue::Board,     Cue::Horn,      Cue::PickUpChime,
                      Cue::Crash,     Cue::Fanfare,   Cue::FailSting, Cue::UITap};
  ASSERT_EQ(config->SE.AudioList.size(), std::size(cues));
  for (Cue cue : cues) {
    const auto& clip = config->SE.AudioList.at(static_cast<size_t>(cue));
    ASSERT_NE(clip, nullptr) << Name(cue);
    EXPECT_EQ(clip->name(), Name(cue));
    EXPECT_GT(clip->length(), 0.0f) << Name(cue);
  }
  ASSERT_EQ(config->BGM.AudioList.size(), 1u);
  EXPECT_EQ(config->BGM.AudioList[0]->name(), "MusicLoop");
  EXPECT_GE(config->BGM.AudioList[0]->length(), 4.0f) << "a loop, not a jingle";
}

}  // namespace
