// The binary's ways out, and a fault it plays through: a stop signal ends the run cleanly,
// an error escaping a frame ends it with a crash bundle, a component that throws is disabled
// while the game plays on; each time the save holds the progress made. Where a stage's own
// save would hide a missing save at exit, the test removes the file first: only the save at
// exit can bring it back.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/RunBinary.h"
#include "tests/app/SavedProgress.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ =
        fs::temp_directory_path() / ("railsketch-exit-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    prefs_ = dir_ / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The built-in player from the first stage, with no end of its own.
  std::string Args() const {
    return "--headless --autoplay --reset-progress --log-level info --prefs " + prefs_.string();
  }

  fs::path dir_;
  fs::path prefs_;
};

class StopSignalTest : public ExitTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, EndsTheRunCleanlyAndTheSaveHoldsTheProgress) {
  const int signal = GetParam();
  RunningBinary run(Args());
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil("stage 2: cleared", 300s)) << run.output();
  fs::remove(prefs_);
  run.Signal(signal);
  const RunResult result = run.Wait(120s);

  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find(signal == SIGINT ? "SIGINT received" : "SIGTERM received"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("state digest: "), std::string::npos) << "a normal exit's last line";
  const std::vector<int> stages = ClearedStages(prefs_);
  ASSERT_GE(stages.size(), 2u) << "saved at exit";
  EXPECT_EQ(stages[0], 0);
  EXPECT_EQ(stages[1], 1);
}

INSTANTIATE_TEST_SUITE_P(SigtermAndSigint, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return info.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

TEST_F(ExitTest, AnErrorEscapingAFrameWritesItsBundleAndStillSavesTheProgress) {
  // Stage 2 clears before frame 900 and stage 3 after frame 1300 (their own saves).
  RunningBinary run(Args(), "RAILSKETCH_DEBUG_FAULT=1100:throw");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil("stage 2: cleared", 300s)) << run.output();
  fs::remove(prefs_);
  const RunResult result = run.Wait(120s);

  EXPECT_EQ(result.exitCode, 5) << result.output;
  EXPECT_NE(result.output.find("unhandled error: injected fault at frame 1100"), std::string::npos)
      << result.output;
  EXPECT_EQ(ClearedStages(prefs_), (std::vector<int>{0, 1})) << "saved after the bundle";
}

TEST_F(ExitTest, AComponentWhoseUpdateThrowsIsLoggedAndStoppedWhileTheGamePlaysOn) {
  const RunResult result = RunBinary(Args() + " --stages 2", "RAILSKETCH_DEBUG_FAULT=30:update");

  EXPECT_EQ(result.exitCode, 0) << result.output;
  const std::string logged = "Update of InjectedFault (";
  EXPECT_EQ(Count(result.output, logged), 1u) << "logged once: the component stopped\n"
                                              << result.output;
  EXPECT_NE(result.output.find("InjectedFaultBehaviour) threw: injected fault in a component's "
                               "Update; the component is disabled"),
            std::string::npos)
      << result.output;
  // Frames went on, and the other components with them: the train drove two stages.
  EXPECT_NE(result.output.find("stage 1: cleared"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("stage 2: cleared"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("1 error(s) in game code were caught"), std::string::npos)
      << result.output;
  EXPECT_EQ(ClearedStages(prefs_), (std::vector<int>{0, 1}));
}

}  // namespace
