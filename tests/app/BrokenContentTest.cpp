// Broken copies of the shipped content, run through the real binary as a player and as CI
// would: the game stops at start-up with exit code 2 and the content check exits 1, each
// with a message naming the broken file, never a crash (this suite runs under the
// sanitizers), and never showing a key, a token or an ad unit id of the configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunBinary.h"
#include "tests/support/ContentEdits.h"

namespace {

using namespace content_edits;

struct BrokenCase {
  const char* what;
  const char* file;  // the file every message must name
  FileEdit breakIt;
};

// One test per broken copy: each runs the binary twice under the sanitizers, so they run in
// parallel and a slow machine keeps each well inside the time limit.
class BrokenContentTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("railsketch-broken-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

std::vector<BrokenCase> BrokenCases() {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::vector<BrokenCase> cases = {
      {"deep nesting in a stage", "scenes/Stage6.json",
       PutRaw("scenes/Stage6.json", "/objects/1/position", deep)},
      {"a number beyond any range", "scenes/Stage9.json",
       PutRaw("scenes/Stage9.json", "/objects/1/position/0", "1e999")},
      {"a float beyond float range", "meshes/RailSegment.json",
       PutRaw("meshes/RailSegment.json", "/positions/0/0", "1e39")},
      {"a null passenger template", "resources/StageTemplateInstaller.json",
       PutRaw("resources/StageTemplateInstaller.json", "/_people", "null")},
      {"a truncated Game scene", "scenes/Game.json", Cut("scenes/Game.json")},
      {"a truncated prefab", "prefabs/People.json", Cut("prefabs/People.json")},
      {"a stage with no goal", "scenes/Stage4.json",
       EditJson("scenes/Stage4.json",
                [](Json& scene) {
                  for (Json& o : scene["objects"])
                    if (o.value("tag", "") == "Goal") o["tag"] = "Untagged";
                })},
      {"a stage that is missing", "scenes/Stage12.json",
       [](const fs::path& root) { fs::remove(root / "scenes/Stage12.json"); }},
      {"a station off the ground", "scenes/Stage1.json",
       EditJson("scenes/Stage1.json",
                [](Json& scene) { FindWith(scene, "name", "dest")["position"][1] = 40; })},
      {"an AppConfig cut in the middle of an ad unit id", "resources/AppConfig.json",
       Cut("resources/AppConfig.json",
           [](const Json& config) {
             return config["MAXAds"]["Android"]["AdUnitList"][0]["AdUnitId"].get<std::string>();
           })},
      {"an AppConfig ad unit list that is an object", "resources/AppConfig.json",
       EditJson("resources/AppConfig.json",
                [](Json& config) {
                  Json& units = config["MAXAds"]["Android"]["AdUnitList"];
                  units = Json{{"first", units[0]}, {"second", units[1]}};
                })},
      {"an AppConfig ad type holding an id", "resources/AppConfig.json",
       EditJson("resources/AppConfig.json",
                [](Json& config) {
                  Json& units = config["MAXAds"]["Android"]["AdUnitList"];
                  units[1]["AdType"] = units[0]["AdUnitId"];
                })},
      {"an AppConfig key moved under a name of its own", "resources/AppConfig.json",
       EditJson("resources/AppConfig.json",
                [](Json& config) {
                  Json& ads = config["MAXAds"];
                  ads[ads["AppLovinSdkKey"].get<std::string>()] = 5;
                  ads["AppLovinSdkKey"] = 5;
                })},
  };
  return cases;
}

TEST_P(BrokenContentTest, TheGameExitsTwoAndTheCheckOneNamingTheFileWithoutCrashOrSecret) {
  const fs::path shipped = RAILSKETCH_CONTENT_DIR;
  const std::vector<std::string> secrets =
      SecretsOf(ReadJson(shipped / "resources/AppConfig.json"));
  ASSERT_GE(secrets.size(), 8u);

  {
    const BrokenCase c = BrokenCases().at(GetParam());
    SCOPED_TRACE(c.what);
    const fs::path content = dir_ / "content";
    fs::remove_all(content);
    fs::copy(shipped, content, fs::copy_options::recursive);
    c.breakIt(content);
    const std::string named = (content / c.file).string();
    const std::string prefs = (dir_ / "prefs.json").string();

    const RunResult game = RunBinary("--headless --frames 600 --log-level warn --prefs " + prefs +
                                     " --content " + content.string());
    const RunResult check = RunBinary("--check-content --content " + content.string());
    EXPECT_EQ(game.exitCode, 2) << game.output;
    EXPECT_EQ(check.exitCode, 1) << check.output;
    for (const RunResult* run : {&game, &check}) {
      EXPECT_NE(run->output.find(named), std::string::npos) << run->output;
      EXPECT_EQ(run->output.find("Sanitizer"), std::string::npos) << run->output;
      EXPECT_EQ(run->output.find("runtime error"), std::string::npos) << run->output;
      for (const std::string& secret : secrets)
        EXPECT_EQ(run->output.find(secret), std::string::npos) << secret << " in " << run->output;
    }
    // The log beside the preferences holds no secret either.
    const std::string log = content_edits::Read(dir_ / "railsketch.log");
    for (const std::string& secret : secrets)
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log";
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, BrokenContentTest, ::testing::Range<size_t>(0, BrokenCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return "Copy" + std::to_string(info.param);
                         });

}  // namespace
