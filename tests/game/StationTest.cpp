#include "game/Station.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/People.h"
#include "tests/game/support/StationScenes.h"
#include "tests/game/support/StationTestWorld.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using Game::People;
using Game::Station;
using stationtest::SceneJson;
using stationtest::StationCopy;
using stationtest::StationJson;

using stationtest::ExpectNear;

// The index of the one active look of a passenger, -1 for none, -2 for several.
int ActiveLook(const People& people) {
  int found = -1;
  for (int k = 0; k < 4; ++k) {
    const engine::Transform* look =
        people.transform().find("Model/Hips/Body/Look" + std::to_string(k));
    if (look && look->gameObject().activeSelf()) found = found == -1 ? k : -2;
  }
  return found;
}

class StationTest : public stationtest::StationTestWorld {
 protected:
  Station& LoadStation(const StationCopy& copy, const std::string& scene = "Stage") {
    stage_ = &LoadScene(scene, SceneJson(StationJson(copy)));
    return FindComponent<Station>(*stage_, copy.id);
  }
  engine::Scene* stage_ = nullptr;
};

TEST_F(StationTest, NoPassengersForACountOfZeroOrLess) {
  Station& station = LoadStation({});
  engine_.runFrame();
  const size_t roots = stage_->rootObjects().size();
  for (int count : {0, -1, -10}) {
    station.SetupPeople(count);
    engine_.runFrame();
    EXPECT_TRUE(station.Peoples().empty()) << count;
    EXPECT_EQ(stage_->rootObjects().size(), roots) << count;
  }
}

TEST_F(StationTest, TenPassengersStandAtTheLocatorsOfTheStationsOwnScene) {
  engine::Scene& game = engine_.scenes().createScene("Game");
  Station& station = LoadStation({.position = "[10, 0, -90]"});
  engine_.scenes().setActiveScene(game);  // passengers must not land in the active scene
  station.SetupPeople(10);
  engine_.runFrame();

  const std::vector<Game::PeopleRef> peoples = station.Peoples();
  ASSERT_EQ(peoples.size(), 10u);
  for (size_t i = 0; i < peoples.size(); ++i) {
    SCOPED_TRACE(i);
    auto* people = dynamic_cast<People*>(peoples[i].get());
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->gameObject().scene(), stage_);
    EXPECT_EQ(people->transform().parent(), nullptr);
    ExpectNear(people->Position(), station.PeopleLocators()[i]->position(), "place");
    EXPECT_EQ(people->AvatarIndex(), static_cast<int>(i % 4));
    EXPECT_EQ(ActiveLook(*people), static_cast<int>(i % 4)) << "passengers 0, 4 and 8 look alike";
    ASSERT_TRUE(people->Mement().has_value());
    ExpectNear(people->Mement()->Position, station.PeopleLocators()[i]->position(),
               "the place to return to is the locator");
  }
}

TEST_F(StationTest, BackwardSwapsTheRailPointsAndTurnsThePassengersRound) {
  struct Case {
    const char* direction;
    const char* rotation;
    Vec3 first, second, facing;
  };
  // Rail locators at local (-18, 0.3, -4.5) and (18, 0.3, -4.5), station at (10, 0, 50).
  const Case cases[] = {
      {"Forward", "[0, 0, 0]", {-8, 0.3f, 45.5f}, {28, 0.3f, 45.5f}, {-1, 0, 0}},
      {"Backward", "[0, 0, 0]", {28, 0.3f, 45.5f}, {-8, 0.3f, 45.5f}, {1, 0, 0}},
      {"Forward", "[0, 90, 0]", {5.5f, 0.3f, 68}, {5.5f, 0.3f, 32}, {0, 0, 1}},
      {"Backward", "[0, 90, 0]", {5.5f, 0.3f, 32}, {5.5f, 0.3f, 68}, {0, 0, -1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " " + c.rotation);
    Station& station =
        LoadStation({.direction = c.direction, .position = "[10, 0, 50]", .rotation = c.rotation},
                    "Stage" + std::to_string(n++));
    const auto [first, second] = station.StationSplinePositions();
    ExpectNear(first, c.first, "first");
    ExpectNear(second, c.second, "second");
    station.SetupPeople(3);
    for (const Game::PeopleRef& ref : station.Peoples())
      ExpectNear(dynamic_cast<People*>(ref.get())->transform().forward(), c.facing, "facing");
  }
}

TEST_F(StationTest, TheArrowOfTheDirectionShowsFromTheFirstActivation) {
  struct Case {
    const char* direction;
    bool forward, backward;
  };
  int n = 0;
  for (const Case& c : {Case{"Forward", true, false}, Case{"Backward", false, true}}) {
    SCOPED_TRACE(c.direction);
    Station& station =
        LoadStation({.direction = c.direction, .active = false}, "Stage" + std::to_string(n++));
    GameObject& forward = Find(*stage_, "start/ArrowForward");
    GameObject& backward = Find(*stage_, "start/ArrowBackward");
    EXPECT_TRUE(station.IsStartStation());
    EXPECT_TRUE(forward.activeSelf() && backward.activeSelf()) << "untouched while inactive";

    station.gameObject().setActive(true);
    EXPECT_EQ(forward.activeSelf(), c.forward);
    EXPECT_EQ(backward.activeSelf(), c.backward);

    station.HideTutorialArrow();
    EXPECT_FALSE(forward.activeSelf() || backward.activeSelf());
    station.gameObject().setActive(false);
    station.gameObject().setActive(true);
    EXPECT_FALSE(forward.activeSelf() || backward.activeSelf()) << "shown once only";

    station.ShowTutorialArrow();
    EXPECT_EQ(forward.activeSelf(), c.forward);
    EXPECT_EQ(backward.activeSelf(), c.backward);
  }
}

TEST_F(StationTest, ArrowsAreLeftAloneWithoutBothOfThem) {
  // A start prefab with only one arrow named, and a destination with none.
  Station& oneArrow = LoadStation({.arrowBackward = false}, "OneArrow");
  GameObject& forward = Find(*stage_, "start/ArrowForward");
  Station& dest = LoadStation({.prefab = "StationDest",
                               .id = "dest",
                               .places = 15,
                               .arrowForward = false,
                               .arrowBackward = false},
                              "Dest");
  EXPECT_FALSE(oneArrow.IsStartStation());
  EXPECT_FALSE(dest.IsStartStation());
  EXPECT_TRUE(forward.activeSelf());
  forward.setActive(false);
  oneArrow.ShowTutorialArrow();
  EXPECT_FALSE(forward.activeSelf());
  forward.setActive(true);
  oneArrow.HideTutorialArrow();
  EXPECT_TRUE(forward.activeSelf());
  dest.ShowTutorialArrow();
  dest.HideTutorialArrow();
  EXPECT_EQ(dest.PeopleLocators().size(), 15u);
}

TEST_F(StationTest, PeoplesHandsOutACopy) {
  Station& station = LoadStation({});
  station.SetupPeople(2);
  std::vector<Game::PeopleRef> copy = station.Peoples();
  copy.pop_back();
  copy.push_back({});
  copy.push_back({});
  EXPECT_EQ(station.Peoples().size(), 2u);
  EXPECT_TRUE(station.Peoples()[1]);
}

TEST_F(StationTest, PoseAndCameraLocatorInWorldSpace) {
  Station& station = LoadStation({.position = "[4, 0, 120]", .rotation = "[0, -90, 0]"});
  ExpectNear(station.Angle(), {0, 270, 0}, "angle in [0, 360)");
  ExpectNear(station.Position(), {4, 0, 120}, "position");
  ASSERT_NE(station.CameraLocator(), nullptr);
  EXPECT_EQ(station.CameraLocator(), &Find(*stage_, "start/CameraLocator").transform());
}

TEST_F(StationTest, MorePassengersThanPlacesStopsAtThePlaces) {
  Station& station = LoadStation({.places = 4});
  station.SetupPeople(6);
  EXPECT_EQ(station.Peoples().size(), 4u);
}

TEST_F(StationTest, AStageSceneWithoutThePassengerTemplateFailsToLoad) {
  engine::di::ProjectContext::Reset();
  engine::di::ProjectContext::Start({});
  try {
    LoadStation({});
    ADD_FAILURE() << "the scene loaded without a passenger template";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("PeopleTemplate"));
  }
  EXPECT_EQ(engine_.scenes().sceneByName("Stage"), nullptr);
}

}  // namespace
