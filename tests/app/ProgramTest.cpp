// Runs the real binary, as a player or CI would.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/app/RunBinary.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Gives each test a private directory with a writable copy of the content and its own preferences
// path, and the tests run the binary against those two. A test sets up a state by editing files
// under dir_, then judges the run by its exit code, its output and the files it leaves. Runs
// within one test share the same save, so a second run starts from whatever the first one stored.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test processes running side by side, and
    // tests within one process, out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("railsketch-program-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again after a run that never reached TearDown. The recursive
    // copy below does not overwrite, so it would fail on files left from that run.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::copy(RAILSKETCH_CONTENT_DIR, dir_ / "content", std::filesystem::copy_options::recursive);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The text starts and ends without a space, so callers add further options with a leading one.
  // The default level keeps ordinary log lines out of the output, which the test that counts
  // output lines relies on; tests that look for "event" lines ask for debug.
  std::string common(const std::string& logLevel = "warn") const {
    return "--headless --log-level " + logLevel + " --prefs " + (dir_ / "prefs.json").string() + " --content " +
           (dir_ / "content").string();
  }
  std::filesystem::path dir_;
};

TEST_F(ProgramTest, HeadlessRunOfTheShippedContentExitsCleanly) {
  const RunResult run = RunBinary(common() + " --frames 120");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(ProgramTest, BrokenContentStopsWithOneMessageNamingFileAndFault) {
  // The first text is valid JSON that names a component type nobody registered, the second does
  // not parse at all, so a fault found after parsing and one found during it must both end in the
  // same kind of message.
  struct Case {
    const char* name;
    const char* sceneText;
    const char* mustMention;
  } cases[] = {
      {"unknown component type",
       R"({"objects": [{"name": "Ground", "components": [{"type": "NoSuchComponent"}]}]})",
       "NoSuchComponent"},
      {"not JSON", "{ this is not json", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // binary reads it. Opening it also truncates, so the second case fully replaces the first.
    std::ofstream(dir_ / "content/scenes/Game.json") << c.sceneText;
    const RunResult run = RunBinary(common() + " --frames 10");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("scenes/Game.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.mustMention), std::string::npos) << run.output;
    // A sanitizer report also ends a process with an error, so its text is ruled out separately
    // from the exit code.
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
    // One message: a single line of output.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

TEST_F(ProgramTest, GarbagePreferencesAreKeptAsideAndAValidFileIsWrittenAgain) {
  const auto prefs = dir_ / "prefs.json";
  // The hex escape ends at the g, which is no hex digit: the file holds byte 1 followed by the
  // word "garbage", which the search in the kept copy looks for.
  std::ofstream(prefs) << "\x01garbage{{{ not json";
  const RunResult run = RunBinary(common() + " --frames 30");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the dash is left open because the test does not depend on it.
    if (name.rfind("prefs.json.corrupt-", 0) == 0) {
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), {});
      keptAside = text.find("garbage") != std::string::npos;
    }
  }
  EXPECT_TRUE(keptAside) << "the unreadable file is kept, not deleted";
  std::ifstream in(prefs);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The garbage began with byte 1, so an opening brace here shows that the file was replaced by a
  // JSON object.
  EXPECT_EQ(text.front(), '{') << text;
  EXPECT_NE(run.output.find("prefs.json"), std::string::npos) << "the warning names the file";
}

// Exit writes the save only when the run changed it: an unchanged run leaves the file
// itself (inode, time stamp, bytes), so a player's save is not rewritten and synced at every
// exit.
TEST_F(ProgramTest, ARunThatChangesNothingLeavesTheSaveAsItWasAndOneThatChangesWritesIt) {
  const auto prefs = dir_ / "prefs.json";
  ASSERT_EQ(RunBinary(common() + " --frames 30").exitCode, 0);  // the first run makes the save
  // The inode gives away a file replaced by renaming another over it, the time stamp a rewrite in
  // place with equal bytes, and the text a change of content. Any one of them differing makes the
  // tuples unequal.
  const auto identity = [&] {
    struct stat st {};
    ::stat(prefs.c_str(), &st);
    std::ifstream in(prefs);
    return std::make_tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                           std::string((std::istreambuf_iterator<char>(in)), {}));
  };
  struct Case {
    const char* name;
    std::function<void()> edit;  // of the save, before the run
    bool written;
  };
  const Case cases[] = {
      {"a run over the save as the last run left it", [] {}, false},
      {"a run that has to store what the save lacks",
       [&] {
         nlohmann::ordered_json json = nlohmann::ordered_json::parse(std::ifstream(prefs));
         // The count of erased keys must be 1: if the first run had not stored the key, removing
         // it would change nothing and the case would prove nothing.
         ASSERT_EQ(json.erase("velunorkit_install_version"), 1u) << json.dump();
         json["kept"] = 1;
         std::ofstream(prefs) << json.dump();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    // Setting the time back an hour makes even a rewrite with the same bytes visible, however
    // quickly the run follows. It has to come before the identity is taken, so that the older
    // stamp is part of the baseline.
    std::filesystem::last_write_time(prefs, std::filesystem::last_write_time(prefs) - std::chrono::hours(1));
    const auto before = identity();
    const RunResult run = RunBinary(common() + " --frames 30");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Checks both directions: with written false the identity must be equal, with written true it
    // must differ.
    EXPECT_EQ(identity() == before, !c.written);
    const auto json = nlohmann::ordered_json::parse(std::ifstream(prefs));
    // In the second case the key was erased before the run, so finding it here shows that the run
    // put it back.
    EXPECT_TRUE(json.contains("velunorkit_install_version")) << json.dump();
  }
}

}  // namespace

TEST_F(ProgramTest, ABindingTheSceneDoesNotProvideStopsStartUpNamingContractAndId) {
  const std::filesystem::path scene = dir_ / "content/scenes/Game.json";
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(std::ifstream(scene));
  size_t removed = 0;
  // Held in a std::function because the lambda calls itself for the children, and a lambda stored
  // with auto could not name itself in its own body this way.
  const std::function<void(nlohmann::ordered_json&)> strip = [&](nlohmann::ordered_json& object) {
    if (object.contains("components")) {
      auto& components = object["components"];
      const auto before = components.size();
      components.erase(std::remove_if(components.begin(), components.end(),
                                      [](const nlohmann::ordered_json& c) {
                                        // A component without an id yields the empty default,
                                        // compares unequal and stays.
                                        return c.value("id", "") == "DebugStageIndex";
                                      }),
                       components.end());
      removed += before - components.size();
    }
    if (object.contains("children"))
      for (auto& child : object["children"]) strip(child);
  };
  for (auto& object : json["objects"]) strip(object);
  // Exactly one match in the whole object tree, so the failure below comes from this one missing
  // binding.
  ASSERT_EQ(removed, 1u);
  std::ofstream(scene) << json.dump(1);
  const RunResult run = RunBinary(common() + " --frames 10");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("cannot start"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("no binding for 'Text' with id 'DebugStageIndex'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("DebugStageIndex"), std::string::npos) << run.output;
}

TEST_F(ProgramTest, StageOptionChoosesTheFirstStageOnceAndLeavesStoredProgressAlone) {
  // Fixture stages stand in for the shipped ones: this is about the start, not the stages.
  for (int i = 1; i <= 15; ++i)
    std::filesystem::copy_file(
        std::filesystem::path(RAILSKETCH_TEST_FIXTURES) / "gameplay/scenes/StageStraight.json",
        dir_ / "content/scenes" / ("Stage" + std::to_string(i) + ".json"),
        std::filesystem::copy_options::overwrite_existing);
  // Every run with this text uses the same save, so the second one would show it if --stage had
  // been stored.
  const std::string debug = common("debug") + " --frames 20";
  const RunResult chosen = RunBinary(debug + " --stage 5");
  EXPECT_EQ(chosen.exitCode, 0) << chosen.output;
  EXPECT_NE(chosen.output.find("event level_start level=\"005\""), std::string::npos)
      << chosen.output;
  // Without the option the start comes from the stored progress, which must still point at the
  // first stage: level "001", not "005".
  const RunResult restored = RunBinary(debug);
  EXPECT_NE(restored.output.find("event level_start level=\"001\""), std::string::npos)
      << restored.output;

  // A number outside the range is refused as an option, with exit code 64. A number in range that
  // the catalogue lacks is a content fault and ends with 2, like the broken scenes above.
  const RunResult beyond = RunBinary(common() + " --frames 5 --stage 16");
  EXPECT_EQ(beyond.exitCode, 64) << beyond.output;
  EXPECT_NE(beyond.output.find("--stage must be between 1 and 15"), std::string::npos)
      << beyond.output;

  // A catalogue without the fifteenth stage: the number is valid, the content lacks it.
  const std::filesystem::path catalogue = dir_ / "content/resources/StageInfoRepository.json";
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(std::ifstream(catalogue));
  // Erases by index: with fifteen entries this is index 14, the entry for stage 15 when counting
  // from 1.
  json["_stageInfos"].erase(json["_stageInfos"].size() - 1);
  std::ofstream(catalogue, std::ios::trunc) << json.dump(1);
  const RunResult missing = RunBinary(common() + " --frames 5 --stage 15");
  EXPECT_EQ(missing.exitCode, 2) << missing.output;
  EXPECT_NE(missing.output.find("no such stage"), std::string::npos) << missing.output;
}

TEST_F(ProgramTest, AutoplayClearsEveryStageThenStartsOverAndAnotherRunResumes) {
  // One stage more than the fifteen there are, so the run has to pass the last one and show where
  // it goes next.
  const RunResult run = RunBinary(common("debug") + " --autoplay --stages 16");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> results, events;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    // Cuts the line at " in " so that what follows, which may vary from run to run, is not
    // compared: "stage 3: cleared in ..." becomes "stage 3: cleared". Without " in " the whole
    // line is kept.
    if (line.rfind("stage ", 0) == 0) results.push_back(line.substr(0, line.find(" in ")));
    for (const char* event : {"level_start", "level_end"})
      if (const size_t at = line.find(std::string("event ") + event + " level=\"");
          at != std::string::npos)
        events.push_back(std::string(event) + " " +
                         line.substr(line.find('"', at) + 1, 3));
  }
  std::vector<std::string> expectedResults, expectedEvents;
  for (int stage = 1; stage <= 15; ++stage) {
    expectedResults.push_back("stage " + std::to_string(stage) + ": cleared");
    // Pads to three digits, the form the events use: 7 becomes "007".
    const std::string level = fmt::format("{:03}", stage);
    expectedEvents.push_back("level_start " + level);
    expectedEvents.push_back("level_end " + level);
  }
  expectedResults.push_back("stage 1: cleared");  // progress was cleared after the fifteenth
  expectedEvents.push_back("level_start 001");
  expectedEvents.push_back("level_end 001");
  EXPECT_EQ(results, expectedResults) << run.output;
  // Comparing the whole lists also catches a repeated, missing or misplaced event, which a search
  // for single lines would let through.
  EXPECT_EQ(events, expectedEvents);

  // The sixteenth play stored stage 1 as cleared on the fresh progress, so a new process on the
  // same save goes on with stage 2.
  const RunResult again = RunBinary(common() + " --autoplay --stages 1");
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("stage 2: cleared"), std::string::npos) << again.output;
}

TEST_F(ProgramTest, ContentCheckPassesTheShippedStagesAndNamesTheFaultOfABrokenCopy) {
  const RunResult shipped = RunBinary("--check-content --content " + (dir_ / "content").string());
  EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
  EXPECT_NE(shipped.output.find("content check: 15 stages, no problems"), std::string::npos)
      << shipped.output;

  // Stage 4 loses its goal.
  const std::filesystem::path scene = dir_ / "content/scenes/Stage4.json";
  // Comments in the scene are skipped while parsing and are therefore gone from the copy written
  // back; only this test's copy is affected.
  nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(std::ifstream(scene), nullptr, true, /*ignore_comments=*/true);
  auto& objects = json["objects"];
  const auto before = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const nlohmann::ordered_json& o) {
                                 return o.value("tag", "") == "Goal";
                               }),
                objects.end());
  // Exactly one object carried the tag, so the single problem expected below has a single cause.
  ASSERT_EQ(objects.size(), before - 1);
  std::ofstream(scene) << json.dump(1);
  const RunResult broken = RunBinary("--check-content --content " + (dir_ / "content").string());
  // Problems found by the check end with 1, unlike the 2 of a game run that cannot start.
  EXPECT_EQ(broken.exitCode, 1) << broken.output;
  EXPECT_NE(broken.output.find("Stage4.json"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("Goal"), std::string::npos) << broken.output;
  EXPECT_NE(broken.output.find("1 problem"), std::string::npos) << broken.output;
}
