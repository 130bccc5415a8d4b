// The content check on the shipped stages and on broken copies of them: each fault is one
// message naming the file, the object and what is wrong, and the check leaves nothing behind.
#include "app/ContentCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/di/ProjectContext.h"
#include "tests/support/ContentEdits.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The shipped content in a temporary folder whose files are linked one by one, so a test can
// replace any single file (a stage, the catalogue) without touching the others.
class ContentCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("railsketch-contentcheck-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was cut short could have this
    // very name.
    fs::remove_all(root_);
    for (const fs::directory_entry& folder : fs::directory_iterator(RAILSKETCH_CONTENT_DIR)) {
      // Goes one level down: each folder of the content becomes a real folder here and its entries
      // become links. Files lying directly in the content root are left out.
      if (!folder.is_directory()) continue;
      fs::create_directories(root_ / folder.path().filename());
      for (const fs::directory_entry& file : fs::directory_iterator(folder.path()))
        fs::create_symlink(file.path(), root_ / folder.path().filename() / file.path().filename());
    }
  }
  // Deletes the links themselves and does not follow them, so the shipped files stay.
  void TearDown() override { fs::remove_all(root_); }

  // Reads from the shipped content and not from root_, so a test gets an unbroken scene whatever
  // it has already written to its own folder.
  static Json ShippedStage(const std::string& name) {
    std::ifstream in(fs::path(RAILSKETCH_CONTENT_DIR) / "scenes" / (name + ".json"));
    // Comments in the file are accepted; a syntax error throws and so fails the test.
    return Json::parse(in, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  }
  void Write(const std::string& relative, const Json& json) {
    // The link has to go first: opening it for writing would follow it and overwrite the shipped
    // file. Where there is no such file yet, remove does nothing.
    fs::remove(root_ / relative);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a check reads it.
    std::ofstream(root_ / relative) << json.dump(1);
  }
  // The root object named `name` of a scene.
  static Json& Object(Json& scene, const std::string& name) {
    // Looks at root objects only, not their children, and returns a reference into the scene, so
    // that edits through it change the scene itself. Adding or erasing root objects can make the
    // reference invalid.
    for (Json& o : scene["objects"])
      if (o.value("name", "") == name) return o;
    // Throwing makes a renamed object fail the test at once, where otherwise a case would go on
    // with a scene that was never broken.
    throw std::runtime_error("no object " + name);
  }
  // Returns the first component of that type, again by reference into the scene. It sees only
  // components written in the scene file, not those an object takes from its prefab.
  static Json& FirstComponent(Json& object, const std::string& type) {
    for (Json& c : object["components"])
      if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
  }

  fs::path root_;
};

TEST_F(ContentCheckTest, EveryShippedStageAndTheCataloguePass) {
  std::ostringstream out;
  // The report goes to the given stream and the result is an exit status, 0 for no problems, so
  // the test needs no separate process.
  const int status = railsketch::RunContentCheck(out, RAILSKETCH_CONTENT_DIR);
  EXPECT_EQ(out.str(), "content check: 15 stages, no problems\n");
  EXPECT_EQ(status, 0);

  // Nothing of the check is left running.
  EXPECT_FALSE(engine::IsMainThread()) << "no engine is left on this thread";
  EXPECT_EQ(engine::di::ProjectContext::Instance(), nullptr);
}

struct BrokenCase {
  const char* what;
  const char* stage;  // the shipped stage the broken copy is made from
  // Edits the parsed scene in place, before it is written out as Broken.json.
  std::function<void(Json&)> breakIt;
  // Fragments are searched for one by one, so neither their order nor the words between them
  // matter.
  std::vector<std::string> expected;  // all in the one message
};

TEST_F(ContentCheckTest, EachBrokenCopyGivesOneClearMessage) {
  // Each case starts from a stage that has the thing to be broken, such as Stage3 for its waiting
  // passengers and Stage4 for its car, and makes one fault only.
  const std::vector<BrokenCase> cases = {
      {"no Stage root",
       "Stage1",
       [](Json& s) { Object(s, "Stage")["tag"] = "Untagged"; },
       {"no root object tagged 'Stage'"}},
      {"nine start places",
       "Stage1",
       [](Json& s) { FirstComponent(Object(s, "start"), "Station")["_peopleLocators"].erase(9); },
       {"object 'start'", "9 passenger places, it needs 10"}},
      {"a missing arrow",
       "Stage5",
       [](Json& s) { FirstComponent(Object(s, "start"), "Station").erase("_arrowBackward"); },
       {"object 'start'", "both direction arrows"}},
      {"too few destination places for the waiting passengers",
       "Stage3",
       [](Json& s) { FirstComponent(Object(s, "dest"), "Station")["_peopleLocators"].erase(11); },
       {"object 'dest'", "11 passenger places, it needs 12", "2 waiting passengers"}},
      {"a drawing surface on the wrong layer",
       "Stage2",
       [](Json& s) { Object(s, "DrawingSurface")["layer"] = 0; },
       {"object 'DrawingSurface'", "on layer 0, it must be on layer 9"}},
      {"a drawing surface without collider",
       "Stage2",
       [](Json& s) { Object(s, "DrawingSurface")["components"] = Json::array(); },
       {"object 'DrawingSurface'", "has no collider"}},
      {"no drawing surface",
       "Stage2",
       [](Json& s) { Object(s, "DrawingSurface")["tag"] = "Untagged"; },
       {"no drawing surface"}},
      {"no goal",
       "Stage1",
       [](Json& s) {
         auto& objects = s["objects"];
         // The size is read anew on each round because an erase shortens the array.
         for (size_t i = 0; i < objects.size(); ++i)
           if (objects[i]["name"] == "Goal") objects.erase(i);
       },
       {"no goal (an object tagged 'Goal')"}},
      {"a goal that is not a trigger",
       "Stage1",
       [](Json& s) { FirstComponent(Object(s, "Goal"), "BoxCollider")["isTrigger"] = false; },
       {"object 'Goal'", "not a trigger"}},
      {"a car without trigger",
       "Stage4",
       [](Json& s) {
         // Replaces the car's whole list of overrides, so this one, which switches the trigger
         // off, is all that is left.
         Object(s, "Car1")["overrides"] =
             Json::array({{{"type", "BoxCollider"}, {"isTrigger", false}}});
       },
       {"object 'Car1'", "the car's collider is not a trigger"}},
      {"a car not tagged Obstacle",
       "Stage4",
       [](Json& s) { Object(s, "Car1")["tag"] = "Untagged"; },
       {"object 'Car1'", "tagged 'Obstacle', not 'Untagged'"}},
      {"a car on no spline",
       "Stage4",
       [](Json& s) { FirstComponent(Object(s, "Car1"), "SplineFollower").erase("spline"); },
       {"object 'Car1'", "on no spline"}},
      {"a waiting passenger the train cannot pick up",
       "Stage3",
       [](Json& s) { Object(s, "Rider1")["tag"] = "PickUpPeople"; },
       {"object 'Rider1'", "tagged 'People'", "not 'PickUpPeople'"}},
      {"a passenger the Stage does not list",
       "Stage3",
       [](Json& s) { FirstComponent(Object(s, "Stage"), "Stage")["_pickupPeoples"].erase(1); },
       {"object 'Rider2'", "does not list in '_pickupPeoples'"}},
      {"a start station off the ground",
       "Stage1",
       [](Json& s) {
         // The middle number is the height. This case lifts a station and the next sinks one, so
         // the check has to look both ways.
         Object(s, "start")["position"] = {0, 6, 20};
       },
       {"object 'start'", "height 6, off the ground"}},
      {"a destination sunk below the ground",
       "Stage1",
       [](Json& s) {
         Object(s, "dest")["position"] = {0, -3, 232};
       },
       {"object 'dest'", "height -3, off the ground"}},
      {"offsets that add up beyond the world",
       "Stage1",
       [](Json& s) {
         // Parent and child are each at 9000, inside the limit of 10000, but together the child
         // stands at 18000. Only a check that adds the offsets up along the hierarchy finds it,
         // and it must name the child by its path.
         Json& scenery = Object(s, "Scenery");
         scenery["position"] = {9000, 0, 0};
         scenery["children"] = Json::array({{{"name", "Far"}, {"position", {9000, 0, 0}}}});
       },
       {"object 'Scenery/Far'", "beyond 10000 units"}},
      {"a waiting passenger with no look",
       "Stage3",
       [](Json& s) { Object(s, "Rider1")["overrides"][0]["_avatarIndex"] = -1; },
       {"object 'Rider1'", "avatar index -1 picks none of the passenger's"}},
      {"a dangling reference",
       "Stage1",
       [](Json& s) { FirstComponent(Object(s, "Stage"), "Stage")["_stationDest"] = "nowhere"; },
       {"object 'Stage'", "_stationDest'", "no object with id 'nowhere'"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so faults do not pile up from one to the next.
    Json scene = ShippedStage(c.stage);
    c.breakIt(scene);
    // Every case reuses the one name; Write removes the scene of the case before.
    Write("scenes/Broken.json", scene);
    // The scene is given by name, without folder or extension, and need not be in the stage
    // catalogue.
    const std::vector<std::string> problems = railsketch::CheckStageScene(root_, "Broken");
    // Exactly one message: a fault must not set off others that merely follow from it. The
    // assertion also guards problems[0] below, and a failure here ends the whole test, not just
    // this case.
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_NE(problems[0].find((root_ / "scenes" / "Broken.json").string()), std::string::npos)
        << problems[0];
    for (const std::string& part : c.expected)
      EXPECT_NE(problems[0].find(part), std::string::npos) << problems[0];
    // Checked after each case, since an engine left over would make the next check refuse to run.
    EXPECT_FALSE(engine::IsMainThread()) << "no engine is left on this thread";
    EXPECT_EQ(engine::di::ProjectContext::Instance(), nullptr);
  }
}

struct FileCase {
  const char* what;
  const char* file;  // the file the one message must name
  // Gets the content root and not the file's path, so an edit can also add or delete files.
  content_edits::FileEdit breakIt;
  std::vector<std::string> expected;  // all in the one message
};

// Unlike the stage cases above, these break files in place and run the check over the whole
// folder, so each file has to be put back before the next case.
TEST_F(ContentCheckTest, EveryContentFileIsCheckedAndEachFaultIsOneMessageNamingIt) {
  using namespace content_edits;
  const std::vector<FileCase> cases = {
      {"a truncated Game scene", "scenes/Game.json", Cut("scenes/Game.json"), {"not valid JSON"}},
      {"an unknown component in the Game scene",
       "scenes/Game.json",
       EditJson("scenes/Game.json",
                [](Json& s) { FindWith(s, "type", "GameCamera")["type"] = "GameCamra"; }),
       {"unknown component type 'GameCamra'"}},
      {"a ProjectContext without its installer",
       "prefabs/ProjectContext.json",
       EditJson("prefabs/ProjectContext.json",
                [](Json& p) { p["object"]["components"] = Json::array(); }),
       {"no ApplicationInstaller"}},
      {"a mesh index past its positions",
       "meshes/HintDash.json",
       EditJson("meshes/HintDash.json", [](Json& m) { m["indices"][0] = 999; }),
       {"indices[0]"}},
      {"an animation curve with null",
       "animations/PassengerWalk.json",
       PutRaw("animations/PassengerWalk.json", "/curves/0/path", "null"),
       {"curves[0].path", "null where a value is required"}},
      {"an animation key far out",
       "animations/PassengerDance.json",
       EditJson("animations/PassengerDance.json",
                [](Json& a) {
                  // One value of 200000 in a single key is enough to cross the limit of 10000.
                  FindWith(a, "property", "position")["keys"][0] = Json::array({0, 0, 2e5, 0});
                }),
       {"keys[0]", "a position beyond 10000 units"}},
      {"an audio list naming no clip",
       "resources/AudioConfig.json",
       EditJson("resources/AudioConfig.json",
                [](Json& a) { a["BGM"]["AudioList"] = Json::array({"NoSuchClip"}); }),
       {"BGM.AudioList[0]", "NoSuchClip"}},
      {"a null passenger template",
       "resources/StageTemplateInstaller.json",
       PutRaw("resources/StageTemplateInstaller.json", "/_people", "null"),
       {"field '_people'", "null where a value is required"}},
      {"a prefab placed beyond the world",
       "prefabs/Tree.json",
       EditJson("prefabs/Tree.json",
                [](Json& p) {
                  // 100000 is ten times the limit, here in the prefab itself and not in a scene
                  // that places it.
                  p["object"]["position"] = {0, 0, 1e5};
                }),
       {"position", "beyond 10000 units"}},
      {"a resource of no asset type",
       "resources/Stray.json",
       [](const fs::path& root) {
         // This file has no shipped counterpart, so the check can only find it by going through
         // the folder.
         content_edits::Write(root / "resources/Stray.json", R"({"type": "Nope"})");
       },
       {"'Nope' is not an asset type of resources"}},
      {"an ad unit of no category",
       "resources/AppConfig.json",
       EditJson(
           "resources/AppConfig.json",
           [](Json& c) { c["MAXAds"]["Android"]["AdUnitList"][1]["Category"] = "Intersticial"; }),
       {"MAXAds.Android.AdUnitList[1].Category", "names no AdCategory"}},
      {"an ad unit with no id",
       "resources/AppConfig.json",
       EditJson("resources/AppConfig.json",
                [](Json& c) { c["MAXAds"]["Android"]["AdUnitList"][0]["AdUnitId"] = ""; }),
       {"MAXAds.Android.AdUnitList[0].AdUnitId", "no ad unit id"}},
      {"a truncated AppConfig",
       "resources/AppConfig.json",
       Cut("resources/AppConfig.json",
           [](const Json& c) { return c["MAXAds"]["AppLovinSdkKey"].get<std::string>(); }),
       {"not valid JSON at line"}},
      {"an ad type holding an id",
       "resources/AppConfig.json",
       EditJson("resources/AppConfig.json",
                [](Json& c) {
                  Json& units = c["MAXAds"]["Android"]["AdUnitList"];
                  // The value in the wrong field is itself a secret. The message must name the
                  // field and say what is wrong without quoting the value, which the loop over the
                  // secrets below confirms.
                  units[1]["AdType"] = units[0]["AdUnitId"];
                }),
       {"MAXAds.Android.AdUnitList[1].AdType", "not a AdType"}},
  };
  // Taken from the shipped file, because some cases change or cut the copy.
  const std::vector<std::string> secrets =
      SecretsOf(ReadJson(fs::path(RAILSKETCH_CONTENT_DIR) / "resources/AppConfig.json"));
  // With an empty list the search for secrets below would pass without testing anything.
  ASSERT_GE(secrets.size(), 8u);

  // The starting point: with no message before any edit, a message in the loop must come from that
  // case's own fault.
  ASSERT_EQ(railsketch::CheckContentFiles(root_), std::vector<std::string>{})
      << "the shipped files pass";
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = root_ / c.file;
    // The edit gets the root while the case's file says what to restore, so an edit must touch no
    // file but that one.
    c.breakIt(root_);
    const std::vector<std::string> problems = railsketch::CheckContentFiles(root_);
    // Back to the shipped file for the next case.
    fs::remove(file);
    // The stray resource was never shipped, so it stays deleted; for the others the link is made
    // again.
    if (fs::exists(fs::path(RAILSKETCH_CONTENT_DIR) / c.file))
      fs::create_symlink(fs::path(RAILSKETCH_CONTENT_DIR) / c.file, file);
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
    for (const std::string& part : c.expected)
      EXPECT_NE(problems[0].find(part), std::string::npos) << problems[0];
    // A parse error could easily quote the text around it, and the truncated AppConfig is cut at a
    // key, so every message is searched for every secret.
    for (const std::string& secret : secrets)
      EXPECT_EQ(problems[0].find(secret), std::string::npos) << problems[0];
    EXPECT_FALSE(engine::IsMainThread()) << "no engine is left on this thread";
  }
}

TEST_F(ContentCheckTest, ACatalogueWithoutTheFirstStageIsAProblem) {
  Json catalogue = Json::parse(
      std::ifstream(fs::path(RAILSKETCH_CONTENT_DIR) / "resources" / "StageInfoRepository.json"));
  // Only the entry goes; the scene of the first stage is still there, so the one problem is the
  // catalogue's own.
  catalogue["_stageInfos"].erase(0);
  Write("resources/StageInfoRepository.json", catalogue);
  const std::vector<std::string> problems = railsketch::CheckStageCatalogue(root_);
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("no first stage"), std::string::npos) << problems[0];
}

TEST_F(ContentCheckTest, AMissingSceneAndABrokenPassengerTemplateAreMessagesNotCrashes) {
  // No such scene file exists, and the answer must still be a returned message, not an exception.
  std::vector<std::string> problems = railsketch::CheckStageScene(root_, "Stage99");
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("Stage99.json"), std::string::npos) << problems[0];

  // Removes the link before writing, as Write does, to keep the shipped prefab untouched.
  fs::remove(root_ / "prefabs" / "People.json");
  // Valid JSON of the wrong kind: the name is a number where text belongs.
  std::ofstream(root_ / "prefabs" / "People.json") << R"({"object": {"name": 3}})";
  // Stage1 itself is unchanged, so the message has to name the passenger prefab and not the stage
  // that was asked for.
  problems = railsketch::CheckStageScene(root_, "Stage1");
  ASSERT_EQ(problems.size(), 1u) << Joined(problems);
  EXPECT_NE(problems[0].find("People.json"), std::string::npos) << problems[0];
  EXPECT_EQ(engine::di::ProjectContext::Instance(), nullptr);
}

TEST_F(ContentCheckTest, TheRunCountsEveryProblemOfTheStagesAndTheCatalogue) {
  Json scene = ShippedStage("Stage7");
  Object(scene, "Goal")["tag"] = "Untagged";
  Write("scenes/Stage7.json", scene);
  // Deletes only the link; the shipped stage stays.
  fs::remove(root_ / "scenes" / "Stage12.json");
  // A sixteenth stage whose scene neither exists nor is in the scene list.
  Json catalogue = Json::parse(
      std::ifstream(fs::path(RAILSKETCH_CONTENT_DIR) / "resources" / "StageInfoRepository.json"));
  // The index counts from zero, so _stage 15 means 'Stage16', just as stage 11 in the expected
  // message plays in 'Stage12'.
  catalogue["_stageInfos"].push_back({{"_index", {{"_world", 0}, {"_level", 0}, {"_stage", 15}}}});
  Write("resources/StageInfoRepository.json", catalogue);

  std::ostringstream out;
  // The status is 1 however many problems there are; their number is only in the last line.
  EXPECT_EQ(railsketch::RunContentCheck(out, root_), 1);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line for the goal missing from Stage7, one for the missing Stage12, three for the
  // catalogue, and the summary: 1 + 1 + 3 + 1 = 6.
  ASSERT_EQ(lines.size(), 6u) << out.str();
  // The stage scenes report first, in stage order, and the catalogue after them.
  EXPECT_NE(lines[0].find("Stage7.json: no goal"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Stage12.json"), std::string::npos) << lines[1];
  // The catalogue: Stage12 is missing, and the sixteenth entry twice over.
  EXPECT_NE(lines[2].find("stage 12 (world 0, level 0, stage 11) plays in 'Stage12', which does "
                          "not exist"),
            std::string::npos)
      << lines[2];
  EXPECT_NE(lines[3].find("'Stage16', which does not exist"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("'Stage16', which is not in the scene list"), std::string::npos)
      << lines[4];
  // The missing Stage12 makes two of the five problems, one as a scene and one as a catalogue
  // entry. The stage count stays 15 despite the sixteenth entry.
  EXPECT_EQ(lines[5], "content check: 15 stages, 5 problems");
}

TEST_F(ContentCheckTest, ACheckWhileAnEngineRunsIsRefusedWithAMessage) {
  // Lives to the end of the test, so the check meets an engine already running on its thread.
  engine::Runtime running;
  const std::vector<std::string> problems = railsketch::CheckStageScene(root_, "Stage1");
  // Stage1 is sound, so the only message can be the refusal, and it comes back in the list like
  // any other problem.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("already running"), std::string::npos) << problems[0];
}

}  // namespace
