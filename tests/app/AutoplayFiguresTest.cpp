// The built-in player's run over the fifteen shipped stages, as `--autoplay` prints it: one
// line a play with its figures; every stage clears at 60, 30 and 20 frames a second, and the
// figures at 60 show the difficulty rising.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/RunBinary.h"

namespace {

struct Play {
  int stage = 0;
  bool cleared = false;
  int frames = 0;
  double route = 0;
  int crossings = 0;
  int waited = 0;
  double margin = -1;  // -1 for "-"
};

// "stage 4: cleared in 402 frames, route 321, crossings 1, waited 29 frames, margin 0.50 s"
std::vector<Play> Plays(const std::string& output) {
  std::vector<Play> plays;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("stage ", 0) != 0) continue;
    Play p;
    char result[16] = {};
    if (std::sscanf(line.c_str(),
                    "stage %d: %15s in %d frames, route %lf, crossings %d, waited %d frames",
                    &p.stage, result, &p.frames, &p.route, &p.crossings, &p.waited) != 6)
      continue;
    p.cleared = std::string(result) == "cleared";
    const size_t margin = line.find("margin ");
    if (margin != std::string::npos && line[margin + 7] != '-')
      p.margin = std::stod(line.substr(margin + 7));
    plays.push_back(p);
  }
  return plays;
}

class AutoplayFiguresTest : public ::testing::Test {
 protected:
  std::vector<Play> RunAll(const std::string& frameTime) {
    const std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                        ("railsketch-figures-" + std::to_string(::getpid()) +
                                         "-" + frameTime + ".json");
    std::filesystem::remove(prefs);
    const RunResult run =
        RunBinary("--headless --log-level warn --autoplay --stages 15 --reset-progress --prefs " +
                  prefs.string() + " --frame-time " + frameTime);
    std::filesystem::remove(prefs);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    output_ = run.output;
    return Plays(run.output);
  }
  std::string output_;
};

class AutoplayAtFrameTime : public AutoplayFiguresTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(AutoplayAtFrameTime, EveryStageClearsFirstTimeWithItsFigures) {
  const std::vector<Play> plays = RunAll(GetParam());
  ASSERT_EQ(plays.size(), 15u) << output_;
  for (size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(plays[i].stage);
    EXPECT_EQ(plays[i].stage, static_cast<int>(i) + 1);
    EXPECT_TRUE(plays[i].cleared);
    EXPECT_GT(plays[i].route, 100);
    EXPECT_GE(plays[i].waited, 0);
    // A margin is measured only where a route crosses a road.
    if (plays[i].crossings == 0) {
      EXPECT_LT(plays[i].margin, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, AutoplayAtFrameTime,
                         ::testing::Values("0.0333", "0.05"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[3] == '3' ? "ThirtyFps" : "TwentyFps");
                         });

TEST_F(AutoplayFiguresTest, DifficultyRisesOverTheFifteenStages) {
  const std::vector<Play> plays = RunAll("0.016666666666666666");
  ASSERT_EQ(plays.size(), 15u) << output_;
  int waiting = 0;
  for (const Play& p : plays) {
    EXPECT_TRUE(p.cleared) << p.stage;
    if (p.stage >= 4 && p.waited > 0) ++waiting;
  }
  EXPECT_GE(waiting, 8) << "from the fourth stage on most stages make the train wait\n"
                        << output_;
  EXPECT_GE(plays[14].frames, 1.5 * plays[0].frames) << output_;
  // The traffic leaves less room in the last five stages than in the first ten.
  double earlier = 1e9, later = 1e9;
  for (const Play& p : plays)
    if (p.margin >= 0) {
      double& smallest = p.stage <= 10 ? earlier : later;
      smallest = std::min(smallest, p.margin);
    }
  EXPECT_LT(later, earlier) << output_;
}

}  // namespace
