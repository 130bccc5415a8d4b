/*
 * Loads scenes written as JSON text and checks what a Stage hands out once the ids in them have
 * become components: two stations, the rail points it starts from, the gimmick passengers and an
 * optional draw hint. StageScene builds the valid scenes, the fixture's LoadScene puts them into
 * the engine, and the tests compare the Stage's answers with objects looked up in the same scene.
 * The last test feeds in broken content and expects a ContentError and no scene left behind.
 */
#include "game/Stage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/GameObject.h"
#include "game/People.h"
#include "game/Station.h"
#include "tests/game/support/StationScenes.h"
#include "tests/game/support/StationTestWorld.h"

namespace {

using engine::GameObject;
using Game::People;
using Game::Stage;
using Game::Station;
using stationtest::SceneJson;
using stationtest::StationCopy;
using stationtest::StationJson;

// A stage as a stage scene writes it: the root names two station copies, gimmick passengers
// (prefab copies) and, when `tutorial` is set, a draw hint.
std::string StageScene(bool tutorial, const std::string& pickups = R"(["gimmickB", "gimmickA"])") {
  // The text in `pickups` is pasted in unchecked, so it must be a JSON array. Its default lists
  // gimmickB first although the scene below writes gimmickA first, which lets a test tell the
  // authored order from the scene order.
  const std::string stage = std::string(R"({"name": "Stage", "tag": "Stage", "components": [
      {"type": "Stage", "_stationStart": "start", "_stationDest": "dest", "_pickupPeoples": )") +
                            pickups + (tutorial ? R"(, "_drawLineTutorial": "hint")" : "") + "}]}";
  return SceneJson(
      stage + "," + StationJson({.direction = "Backward", .position = "[0, 0, -100]"}) + "," +
      StationJson({.prefab = "StationDest",
                   .id = "dest",
                   .places = 12,
                   .arrowForward = false,
                   .arrowBackward = false,
                   .position = "[0, 0, 150]"}) +
      R"(, {"prefab": "People", "id": "gimmickA", "name": "GimmickA", "position": [5, 0, 10]},
         {"prefab": "People", "id": "gimmickB", "name": "GimmickB", "position": [-5, 0, 30]})" +
      (tutorial ? R"(, {"name": "DrawHint", "id": "hint", "active": false})" : ""));
}

class StageTest : public stationtest::StationTestWorld {};

TEST_F(StageTest, NamesItsStationsAndHandsOutItsGimmickPassengersInOrder) {
  engine::Scene& scene = LoadScene("Stage1", StageScene(true));
  Stage& stage = FindComponent<Stage>(scene, "Stage");
  Station& start = FindComponent<Station>(scene, "start");
  EXPECT_EQ(stage.StationStart(), static_cast<Game::IStation*>(&start));
  EXPECT_EQ(stage.StationDest(),
            static_cast<Game::IStation*>(&FindComponent<Station>(scene, "dest")));
  EXPECT_EQ(stage.StartPoints(), start.StationSplinePositions());
  EXPECT_EQ(stage.StartPoints().first, Find(scene, "start/RailLocatorRight").transform().position())
      << "a backward start leaves from its right end";

  People& a = FindComponent<People>(scene, "GimmickA");
  People& b = FindComponent<People>(scene, "GimmickB");
  std::vector<Game::PeopleRef> list = stage.PickupPeoples();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], Game::PeopleRef(&b));
  EXPECT_EQ(list[1], Game::PeopleRef(&a));
  list.clear();
  EXPECT_EQ(stage.PickupPeoples().size(), 2u) << "a new list every time";

  // The list is read after a frame has run, so this covers what is handed out from then on, not at
  // the moment of the Destroy call.
  a.Destroy();
  engine_.runFrame();
  list = stage.PickupPeoples();
  ASSERT_EQ(list.size(), 1u) << "a destroyed passenger is not handed out";
  EXPECT_EQ(list[0], Game::PeopleRef(&b));
}

TEST_F(StageTest, DrawLineTutorialShowsAndHidesOnlyWhenPresent) {
  engine::Scene& scene = LoadScene("WithHint", StageScene(true));
  Stage& stage = FindComponent<Stage>(scene, "Stage");
  GameObject& hint = Find(scene, "DrawHint");
  for (int i = 0; i < 2; ++i) {  // repeated calls are harmless
    stage.ShowDrawLineTutorialIfExist();
    EXPECT_TRUE(hint.activeSelf());
  }
  for (int i = 0; i < 2; ++i) {
    stage.HideDrawLineTutorialIfExist();
    EXPECT_FALSE(hint.activeSelf());
  }

  engine::Scene& bare = LoadScene("NoHint", StageScene(false));
  Stage& plain = FindComponent<Stage>(bare, "Stage");
  // Without a hint both calls must do nothing; a changed root count would give away an object made
  // in its place.
  const size_t roots = bare.rootObjects().size();
  plain.ShowDrawLineTutorialIfExist();
  plain.HideDrawLineTutorialIfExist();
  EXPECT_EQ(bare.rootObjects().size(), roots);
}

TEST_F(StageTest, BrokenStageContentNamesTheFileAndTheField) {
  struct Case {
    std::string scene;
    const char* field;
  };
  // The first scene has a null `_stationDest` and no `_stationStart`, and the start is the field
  // expected in the error. The second names an object that exists but is a station, not a
  // passenger. The third has no Stage at all, so the error must come from the Station's own field.
  const Case cases[] = {
      {SceneJson(R"({"name": "Stage", "components": [{"type": "Stage", "_stationDest": null}]})"),
       "_stationStart"},
      {StageScene(false, R"(["start"])"), "_pickupPeoples"},
      {SceneJson(StationJson({.direction = "Sideways"})), "_direction"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // A separate name per case ties the file name in the message, such as Broken1.json, to the
    // scene that failed.
    const std::string name = "Broken" + std::to_string(n++);
    try {
      LoadScene(name, c.scene);
      ADD_FAILURE() << "loaded";
    } catch (const engine::content::ContentError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(name + ".json"));
      EXPECT_THAT(e.field(), ::testing::HasSubstr(c.field));
    }
    EXPECT_EQ(engine_.scenes().sceneByName(name), nullptr);
  }
}

}  // namespace
