// The binary and its save, as a player (or a careless command line) would meet them: one
// instance per save, paths that are not files, hostile or foreign saves, the demo save of
// the built-in player, no display, and the messages of bad options.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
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

// Binary mode keeps the bytes as they are, so saves can be compared exactly. A file that cannot be
// opened gives an empty string, not an error, so a missing file shows up as a failed comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and the tests of one run out of each
    // other's folders. Clearing the folder first removes what an earlier process with the same id
    // may have left. `prefs_` is only a path here: each test starts without a save.
    dir_ = fs::temp_directory_path() /
           ("railsketch-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    prefs_ = dir_ / "prefs.json";
  }
  // Runs after a failed ASSERT too, so the folder does not outlive the test.
  void TearDown() override { fs::remove_all(dir_); }

  // The result is pasted into a shell command without quotes, so the path must hold no spaces or
  // shell characters.
  std::string Args(const fs::path& prefs) const {
    return "--headless --log-level warn --prefs " + prefs.string();
  }
  // Files beside the save whose names start with `prefix`.
  std::vector<fs::path> Beside(const std::string& prefix) const {
    // The list is complete before it is returned, so a caller may delete the files while walking
    // it. Its order is whatever the directory gives. The prefix "prefs.json" matches the save
    // itself as well as "prefs.json.corrupt-...".
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path prefs_;
};

TEST_F(SaveSafetyTest, ASecondInstanceOnTheSameSaveIsRefusedAndTheFirstKeepsItsProgress) {
  // RunBinary returns only once its process has ended, so the first instance is started with popen
  // directly and keeps running while the second one tries the same save.
  const std::string cmd =
      std::string(RAILSKETCH_BINARY) + " " + Args(prefs_) + " --autoplay --stages 4 2>&1";
  FILE* first = ::popen(cmd.c_str(), "r");
  ASSERT_NE(first, nullptr);
  std::string firstOutput;
  std::array<char, 4096> line;
  // Once the first has cleared a stage it holds the save and has written to it.
  while (std::fgets(line.data(), line.size(), first)) {
    // fgets may cut a long line in two; searching the text gathered so far, not the latest piece,
    // still finds the message.
    firstOutput += line.data();
    if (firstOutput.find("stage 1: cleared") != std::string::npos) break;
  }
  ASSERT_NE(firstOutput.find("stage 1: cleared"), std::string::npos) << firstOutput;

  // The first instance was asked for four stages and has reported one, so it still has work to do
  // while this one starts and ends.
  const RunResult second = RunBinary(Args(prefs_) + " --autoplay --stages 1");
  while (std::fgets(line.data(), line.size(), first)) firstOutput += line.data();
  // The output was read to its end before this call. pclose closes the reading end first, and a
  // process still writing would then be stopped by SIGPIPE instead of giving its own exit code.
  const int firstStatus = ::pclose(first);

  EXPECT_EQ(second.exitCode, 4) << second.output;
  // The whole output is compared, so an extra log line beside the message fails the test too.
  EXPECT_EQ(second.output,
            "railsketch: another railsketch is using the save " + prefs_.string() +
                "; close it first or give another --prefs\n");
  ASSERT_TRUE(WIFEXITED(firstStatus)) << firstOutput;
  EXPECT_EQ(WEXITSTATUS(firstStatus), 0) << firstOutput;
  // Stored stages count from 0 and printed ones from 1: the four stages played are 0 to 3 here,
  // and the next run has to report stage 5.
  EXPECT_EQ(ClearedStages(prefs_), (std::vector<int>{0, 1, 2, 3}));

  // Both gone, the save is free again and resumes where the first left it.
  const RunResult third = RunBinary(Args(prefs_) + " --autoplay --stages 1");
  EXPECT_EQ(third.exitCode, 0) << third.output;
  EXPECT_NE(third.output.find("stage 5: cleared"), std::string::npos) << third.output;
}

TEST_F(SaveSafetyTest, APrefsPathThatIsNotARegularFileIsRefusedAndLeftAlone) {
  const fs::path folder = dir_ / "Documents";
  // The folder has a subfolder and a file in it, so a run that moved, emptied or replaced it would
  // change the listing or the text checked below.
  fs::create_directories(folder / "letters");
  std::ofstream(folder / "letters" / "a.txt") << "keep me";
  const fs::path fifo = dir_ / "pipe";
  // Opening a named pipe for reading normally waits until something opens it for writing, so a run
  // that opens the path before checking its type can hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The slash case is separate because a path ending in a slash has an empty file name, which
  // matters to code that builds neighbouring names from it.
  const struct {
    std::string prefs;
    std::string label;
  } cases[] = {
      {folder.string(), "a folder"},
      {folder.string() + "/", "a folder, with a slash"},
      {fifo.string(), "a named pipe"},
  };
  // Called again after each run, despite its name. Directory order is not specified, so the names
  // are sorted to make two listings comparable. It sees names only; the letter's text is checked
  // separately.
  const auto before = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> listing = before();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult run = RunBinary("--headless --frames 5 --prefs " + c.prefs);
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("is not a regular file"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_EQ(before(), listing) << "nothing moved, nothing created";
    EXPECT_EQ(ReadFile(folder / "letters" / "a.txt"), "keep me");
  }
}

TEST_F(SaveSafetyTest, HostileOrForeignSavesAreKeptAsideAndTheGamePlays) {
  const std::string deep(100000, '[');
  // `logMentions` is a piece of text the run's output must contain, which ties each case to its
  // own reason for being rejected.
  const struct {
    std::string label;
    std::string file;
    const char* logMentions;
    bool fileMovedAside;  // else copied aside, the rest of the file kept
  } cases[] = {
      {"nested 100,000 deep", "{\"v\":" + deep + std::string(100000, ']') + "}",
       "nest deeper", true},
      {"progress of the wrong type", "{\"StageClearInfoRepository\": 5, \"keep\": 1}",
       "StageClearInfoRepository", false},
      {"progress an object", "{\"StageClearInfoRepository\": {\"_stage\": 3}, \"keep\": 1}",
       "StageClearInfoRepository", false},
      {"progress null", "{\"StageClearInfoRepository\": null, \"keep\": 1}",
       "StageClearInfoRepository", false},
      {"a stage outside the catalogue",
       R"({"StageClearInfoRepository": "{\"_stageProgressInfos\":[{\"_indexInfo\":{\"_stage\":99}}]}", "keep": 1})",
       "catalogue does not have", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the previous case's save and the copy set aside from it; otherwise the second case
    // would find two such copies and fail the count below.
    for (const fs::path& f : Beside("prefs.json")) fs::remove(f);
    std::ofstream(prefs_, std::ios::trunc) << c.file;
    const RunResult run = RunBinary(Args(prefs_) + " --autoplay --stages 1");
    // The first save is over 200,000 characters long, so failure messages show only the start of
    // the output in case it quotes the save.
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find("stage 1: cleared"), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find(c.logMentions), std::string::npos) << run.output.substr(0, 2000);
    const std::vector<fs::path> aside = Beside("prefs.json.corrupt-");
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), c.file) << "the save as found is kept";
    // Exactly stage 0 means that nothing of the rejected progress was carried over: in the last
    // case, stage 99 must be gone.
    EXPECT_EQ(ClearedStages(prefs_), std::vector<int>{0}) << "a valid save again";
    if (!c.fileMovedAside) {
      // The default of 0 makes a lost "keep" entry fail just as a changed one does.
      EXPECT_EQ(nlohmann::json::parse(ReadFile(prefs_)).value("keep", 0), 1)
          << "the rest of the save is kept";
    }
  }
}

TEST_F(SaveSafetyTest, AutoplayWithoutPrefsUsesADemoSaveBesideThePlayers) {
  const fs::path data = dir_ / "data";
  const fs::path saves = data / "railsketch";
  fs::create_directories(saves);
  const std::string player =
      R"({"StageClearInfoRepository": "{\"_stageProgressInfos\":[{\"_indexInfo\":{\"_stage\":6}}]}"})";
  std::ofstream(saves / "preferences.json") << player;
  // Both variables point into the test's folder, so the run finds the save planted here and not
  // the real one of whoever runs the tests.
  const RunResult run = RunBinary("--headless --log-level warn --autoplay --stages 1",
                                  "HOME=" + dir_.string() + " XDG_DATA_HOME=" + data.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("stage 1: cleared"), std::string::npos) << "a fresh demo save";
  EXPECT_EQ(ReadFile(saves / "preferences.json"), player) << "the player's save is not touched";
  // ClearedStages gives an empty list for a missing file, so this also proves that the demo save
  // was created.
  EXPECT_EQ(ClearedStages(saves / "autoplay-preferences.json"), std::vector<int>{0});
  EXPECT_TRUE(fs::exists(saves / "railsketch.log")) << "the log lives beside the saves";
}

TEST_F(SaveSafetyTest, WithoutADisplayAWindowRunStopsWithAMessage) {
  // The display variables are unset in the first case and set but empty in the second; both have
  // to count as no display. SDL_VIDEODRIVER is removed because a test machine may set it, which
  // would choose a driver.
  const char* environments[] = {
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
      "env -u SDL_VIDEODRIVER DISPLAY= WAYLAND_DISPLAY=",
  };
  for (const char* environment : environments) {
    SCOPED_TRACE(environment);
    // The options are written out because Args() adds --headless, which would avoid the window
    // this test asks for.
    const RunResult run = RunBinary("--frames 10 --prefs " + prefs_.string(), environment);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "no display found: use --headless, or SDL_VIDEODRIVER=offscreen for offscreen "
              "rendering\n");
  }
  // play.sh says so at once too, rather than build and then run unseen.
  const fs::path play = fs::path(RAILSKETCH_CONTENT_DIR).parent_path() / "scripts" / "play.sh";
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          play.string() + " --frames 10 2>&1";
  FILE* script = ::popen(cmd.c_str(), "r");
  ASSERT_NE(script, nullptr);
  std::string scriptOutput;
  std::array<char, 512> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), script)) scriptOutput.append(buf.data(), n);
  const int scriptStatus = ::pclose(script);
  EXPECT_TRUE(WIFEXITED(scriptStatus) && WEXITSTATUS(scriptStatus) != 0) << scriptOutput;
  // An exact match, so build output ahead of the message would fail it.
  EXPECT_EQ(scriptOutput,
            "no display found: use --headless, or SDL_VIDEODRIVER=offscreen for offscreen "
            "rendering\n");

  // Asked for, offscreen rendering still works with no display.
  const RunResult offscreen =
      RunBinary("--frames 3 --mute --prefs " + prefs_.string(),
                "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen");
  EXPECT_EQ(offscreen.exitCode, 0) << offscreen.output;
}

TEST_F(SaveSafetyTest, BadOptionsGetOneShortLineAndTheUsageExitCode) {
  // The twenty nines exceed what 64 bits can hold, so that case catches a number that wraps around
  // or is cut short, while "two" is no number at all. Both must end in the same range message.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--stage 0", "--stage must be between 1 and 15"},
      {"--stage 16", "--stage must be between 1 and 15"},
      {"--stage two", "--stage must be between 1 and 15"},
      {"--stage 99999999999999999999", "--stage must be between 1 and 15"},
      {"--stages 3", "--stages needs --autoplay"},
      {"--autoplay --stages -1", "--stages must be a whole number, 0 or more"},
      {"--frames -1", "--frames must be a whole number, 0 or more"},
      {"--frames 1.5", "--frames must be a whole number, 0 or more"},
      {"--frame-time 5", "--frame-time must be between 0.001 and 0.1 seconds"},
      {"--seed -3", "--seed must be a whole number, 0 or more"},
      {"--no-such-option", "--no-such-option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The bad option is joined to otherwise usable ones, so it alone accounts for the refusal, and
    // the known save path lets the last check show that no save was made.
    const RunResult run = RunBinary(std::string(c.args) + " " + Args(prefs_));
    EXPECT_EQ(run.exitCode, 64) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_LT(run.output.size(), 120u) << run.output;
    EXPECT_FALSE(fs::exists(prefs_)) << "nothing ran";
  }
}

TEST_F(SaveSafetyTest, HelpListsTheExitCodes) {
  const RunResult run = RunBinary("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("Exit codes:"), std::string::npos) << run.output;
  // The spaces are part of the search: "  4  " cannot match inside "  64 ", so each code must
  // stand in a column of its own.
  for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  64 "})
    EXPECT_NE(run.output.find(code), std::string::npos) << code;
}

}  // namespace
