/*
 * Builds stations from prefab copies and checks them in a running engine: how many passengers
 * SetupPeople creates, where they stand, which look they show and which way they face, and how the
 * direction decides the rail points, the arrows and the platform sign. LoadStation writes a
 * StationCopy as a scene, loads it and keeps that scene in stage_, where the tests look up the
 * station's children. Expected places come from the station's own locators or from positions
 * worked out by hand.
 */
#include "game/Station.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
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
    // The first active look stores its index and a second one turns it into -2, which then stays
    // because it also differs from -1. With looks 1 and 3 active, `found` goes -1, 1, -2. A look
    // that cannot be found counts as inactive.
    if (look && look->gameObject().activeSelf()) found = found == -1 ? k : -2;
  }
  return found;
}

class StationTest : public stationtest::StationTestWorld {
 protected:
  // After this call stage_ points to the scene loaded last, so children of an earlier station must
  // be looked up before the next call. Tests that load several stations pass a scene name for
  // each.
  Station& LoadStation(const StationCopy& copy, const std::string& scene = "Stage") {
    stage_ = &LoadScene(scene, SceneJson(StationJson(copy)));
    return FindComponent<Station>(*stage_, copy.id);
  }
  engine::Scene* stage_ = nullptr;
};

TEST_F(StationTest, NoPassengersForACountOfZeroOrLess) {
  Station& station = LoadStation({});
  engine_.runFrame();
  // Passengers have no parent, so one created by mistake would raise the scene's root count even
  // if the station did not list it.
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
    // Ten passengers share four looks, so the expected indices run 0, 1, 2, 3, 0, 1, 2, 3, 0, 1.
    // The active child is checked as well, since a right index alone would not prove that the
    // model was switched.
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
    // Unrotated, the left locator lands at (10 - 18, 0.3, 50 - 4.5) = (-8, 0.3, 45.5). A turn of
    // 90 degrees about y takes local (x, z) to (z, -x), so the same locator lands at (10 - 4.5,
    // 0.3, 50 + 18) = (5.5, 0.3, 68). In each row the passengers face against the run from the
    // first point to the second.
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
    // The copy is loaded inactive so that both arrows can be seen in their authored state before
    // the first activation picks one.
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
    // Going inactive and active again must not bring back an arrow that was hidden; after that it
    // takes an explicit ShowTutorialArrow.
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
  // This arrow has to be fetched now, because loading the destination below points stage_ at
  // another scene.
  GameObject& forward = Find(*stage_, "start/ArrowForward");
  Station& dest = LoadStation({.prefab = "StationDest",
                               .id = "dest",
                               .places = 15,
                               .arrowForward = false,
                               .arrowBackward = false},
                              "Dest");
  // A station counts as a start station when both arrows are set; one alone is not enough.
  EXPECT_FALSE(oneArrow.IsStartStation());
  EXPECT_FALSE(dest.IsStartStation());
  EXPECT_TRUE(forward.activeSelf());
  // The arrow is set by hand to the opposite of what the next call would do to it, so an unchanged
  // state proves that the call left it alone. The same is done again before the hide call.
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

TEST_F(StationTest, ThePlatformSignStandsAtTheEndTheTrainsUse) {
  // Trains run from the first rail point to the second: a start station's sign marks where
  // they leave (the second point), a destination's where they arrive (the first).
  struct Case {
    const char* prefab;
    const char* direction;
    bool atSecond;
  };
  const Case cases[] = {{"StationStart", "Forward", true},
                        {"StationStart", "Backward", true},
                        {"StationDest", "Forward", false},
                        {"StationDest", "Backward", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefab) + " " + c.direction);
    const bool start = std::string(c.prefab) == "StationStart";
    // The destination copies keep the default id, which is why the signs are found under `start/`
    // in all four cases.
    Station& station = LoadStation({.prefab = c.prefab,
                                    .direction = c.direction,
                                    .places = start ? 10 : 15,
                                    .arrowForward = start,
                                    .arrowBackward = start},
                                   "Signs" + std::to_string(n++));
    GameObject& forward = Find(*stage_, "start/SignForward");
    GameObject& backward = Find(*stage_, "start/SignBackward");
    ASSERT_NE(forward.activeSelf(), backward.activeSelf()) << "exactly one sign stands";
    const GameObject& sign = forward.activeSelf() ? forward : backward;
    const auto [first, second] = station.StationSplinePositions();
    const Vec3 end = c.atSecond ? second : first, other = c.atSecond ? first : second;
    const Vec3 at = sign.transform().position();
    // Comparing x is enough because the two rail points of these stations lie apart along x. The
    // sign must be nearer to the expected end than to the other one, and the limit below keeps it
    // from standing somewhere near the middle.
    EXPECT_LT(std::abs(at.x - end.x), std::abs(at.x - other.x));
    EXPECT_LT(std::abs(at.x - end.x), 4.0f) << "at the platform's end";
  }
}

// The world box around what a passenger shows (its active look and limbs).
struct Box {
  // The box starts inside out so that the first corner replaces both ends. If nothing is shown it
  // stays that way, and its height of about -2e9 fails the minimum height check.
  Vec3 min{1e9f}, max{-1e9f};
};
Box ShownBox(const engine::GameObject& go) {
  std::vector<engine::MeshRenderer*> renderers;
  go.getComponentsInChildren(renderers);
  Box box;
  for (const engine::MeshRenderer* r : renderers) {
    if (!r->mesh()) continue;
    const engine::Mat4 toWorld = r->transform().localToWorldMatrix();
    const Vec3 lo = r->mesh()->boundsMin(), hi = r->mesh()->boundsMax();
    // Bits 0, 1 and 2 of `corner` choose the high or low side in x, y and z; corner 5, for
    // example, is (hi.x, lo.y, hi.z). All eight are transformed because under a rotation any of
    // them may become the outermost one in the world.
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
      const Vec3 w(toWorld * engine::Vec4(p, 1));
      box.min = glm::min(box.min, w);
      box.max = glm::max(box.max, w);
    }
  }
  return box;
}

TEST_F(StationTest, PassengersAreTallEnoughToReadYetClearOfTheirNeighbours) {
  // Seen by the game camera, 7 units of passenger make about 20 pixels at 540 x 960; the
  // places on a platform must still keep neighbours (and the ring under them) apart.
  Station& station = LoadStation({});
  station.SetupPeople(10);
  engine_.runFrame();
  std::vector<Box> boxes;
  for (const Game::PeopleRef& ref : station.Peoples()) {
    const Box box = ShownBox(dynamic_cast<People*>(ref.get())->gameObject());
    EXPECT_GE(box.max.y - box.min.y, 7.0f);
    EXPECT_LE(box.max.y - box.min.y, 10.0f) << "taller than the jump is high";
    boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 10u);
  for (size_t i = 0; i + 1 < boxes.size(); ++i) {
    const Box &a = boxes[i], &b = boxes[i + 1];
    // One of the two differences is positive when the boxes are apart in x, whichever stands on
    // the left. For a from 0 to 2 and b from 5 to 7 they are 3 and -7, so the gap is 3.
    // Overlapping boxes give a negative gap and touching ones 0, and both fail.
    const float gap = std::max(b.min.x - a.max.x, a.min.x - b.max.x);
    EXPECT_GT(gap, 0.0f) << "passengers " << i << " and " << i + 1 << " overlap";
  }
}

TEST_F(StationTest, PeoplesHandsOutACopy) {
  Station& station = LoadStation({});
  station.SetupPeople(2);
  std::vector<Game::PeopleRef> copy = station.Peoples();
  copy.pop_back();
  // The copy ends up with three entries, the last two empty. If it shared storage with the
  // station, both the size and the second entry checked below would be wrong.
  copy.push_back({});
  copy.push_back({});
  EXPECT_EQ(station.Peoples().size(), 2u);
  EXPECT_TRUE(station.Peoples()[1]);
}

TEST_F(StationTest, PoseAndCameraLocatorInWorldSpace) {
  // The yaw is authored as -90 and must be reported as 270, so callers can count on a range
  // without negative angles.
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
  // The project context is global, so it is restarted with nothing bound before the scene is
  // loaded; the station then has no passenger template to find.
  engine::di::ProjectContext::Reset();
  engine::di::ProjectContext::Start({});
  try {
    LoadStation({});
    ADD_FAILURE() << "the scene loaded without a passenger template";
  } catch (const std::exception& e) {
    // The exception type is left open, but the message must name the missing template so that the
    // cause can be found from the error alone.
    EXPECT_THAT(e.what(), ::testing::HasSubstr("PeopleTemplate"));
  }
  EXPECT_EQ(engine_.scenes().sceneByName("Stage"), nullptr);
}

}  // namespace
