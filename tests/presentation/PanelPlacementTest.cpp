// The panels and tutorials leave the moment they stand for in view, on the shipped game scene
// at three phone and tablet screens: the tutorials keep off the start station and the train,
// the success panel off the destination with its riders, the failure panel off the wreck.
// Screen rectangles of objects are the corners of their drawn meshes through the main camera.
#include "presentation/PanelPlacement.h"

#include <gtest/gtest.h>

#include "app/Autoplayer.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/IStation.h"
#include "game/People.h"
#include "game/Stage.h"
#include "game/Station.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "presentation/ScreenBounds.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

// Up from the start platform's end and onto the destination: the line the fixture stages
// put their passenger and their car on.
const std::vector<engine::Vec3> kStraight = {{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}};

using engine::Rect;

struct ScreenCase {
  int width, height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }
const ScreenCase kScreens[] = {{540, 960}, {1080, 2340}, {1536, 2048}};

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         " x " + std::to_string(r.height) + ")";
}

class PanelPlacementTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void Start(const std::string& stage) {
    engine::render::VideoOptions video;
    video.width = GetParam().width;
    video.height = GetParam().height;
    h_.reset();  // one running game at a time
    h_ = std::make_unique<GameplayHarness>(stage, 1, video);
    h_->RunFrames(2);
  }
  GameplayHarness& h() { return *h_; }
  const engine::Camera& camera() { return h().MainCamera(); }

  // The drawn card of a panel bound under `id` (the object with the PanelPlacement).
  Rect Card(const std::string& id) {
    engine::GameObject& panel = h().container().Resolve<engine::ui::UIRect>(id)->gameObject();
    auto* placement = panel.getComponentInChildren<PanelPlacement>(true);
    EXPECT_NE(placement, nullptr) << id;
    return placement ? placement->card()->pixelRect() : Rect{};
  }
  Rect Of(const engine::GameObject& object) {
    auto r = ScreenBounds::OfHierarchy(object, camera());
    EXPECT_TRUE(r.has_value()) << object.path() << " draws nothing";
    return r.value_or(Rect{});
  }
  Rect Station(Game::IStation* station) {
    return Of(dynamic_cast<Game::Station*>(station)->gameObject());
  }
  void ExpectClear(const Rect& card, const Rect& thing, const std::string& what,
                   const std::string& cover = "the panel") {
    EXPECT_EQ(ScreenBounds::OverlapArea(card, thing), 0.0f)
        << cover << " " << Describe(card) << " covers " << what << " " << Describe(thing);
  }
  void ExpectTrainClear(const Rect& card) {
    for (Game::Train* car : h().train().Trains())
      ExpectClear(card, Of(car->gameObject()), car->gameObject().name());
  }

  std::unique_ptr<GameplayHarness> h_;
};

TEST_P(PanelPlacementTest, TutorialsKeepOffTheStartStationAndTheTrain) {
  Start("Stage1");
  ASSERT_EQ(h().State(), "GameSystem#DrawState");
  ASSERT_TRUE(h().Visible("DrawTutorial"));
  const Rect draw = Card("DrawTutorial");
  ExpectClear(draw, Station(h().stage().StationStart()), "the start station");
  ExpectTrainClear(draw);

  h().Stroke(h().RouteToDestination());
  ASSERT_GT(h().RunUntil([&] { return h().Visible("MoveTutorial"); }, 600), 0);
  const Rect move = Card("MoveTutorial");
  ExpectClear(move, Station(h().stage().StationStart()), "the start station");
  ExpectTrainClear(move);
}

// The level label's whole box counts, not just its glyphs: a longer label must fit too.
TEST_P(PanelPlacementTest, TheDrawTutorialAndTheLevelLabelKeepOffTheStationsOnEveryStage) {
  for (int stage = 1; stage <= 15; ++stage) {
    SCOPED_TRACE("Stage" + std::to_string(stage));
    Start("Stage" + std::to_string(stage));
    ASSERT_TRUE(h().Visible("DrawTutorial"));
    const Rect draw = Card("DrawTutorial");
    const Rect start = Station(h().stage().StationStart());
    ExpectClear(draw, start, "the start station");
    ExpectTrainClear(draw);
    const Rect label = h().container().Resolve<engine::ui::Text>("DebugStageIndex")->gameObject().getComponent<engine::ui::UIRect>()->pixelRect();
    ExpectClear(label, start, "the start station", "the level label");
    ExpectClear(label, Station(h().stage().StationDest()), "the destination", "the level label");
  }
}

// Every stage played by the built-in player, whose finger is the only input; the panel is
// checked on the frame it comes up, before the player taps it away.
TEST_P(PanelPlacementTest, SuccessPanelLeavesTheDestinationAndItsRidersInViewOnEveryStage) {
  for (int stage = 1; stage <= 15; ++stage) {
    SCOPED_TRACE("Stage" + std::to_string(stage));
    Start("Stage" + std::to_string(stage));
    railsketch::Autoplayer player(h().engine());
    bool shown = false;
    for (int frame = 0; frame < 4000 && !shown; ++frame) {
      player.BeforeFrame();
      h().engine().runFrame();
      shown = h().Visible("Succeeded");
    }
    ASSERT_TRUE(shown);
    const Rect card = Card("Succeeded");
    ExpectClear(card, Station(h().stage().StationDest()), "the destination");
    for (const Game::PeopleRef& rider : h().game().Peoples())
      ExpectClear(card, Of(dynamic_cast<Game::People*>(rider.get())->gameObject()), "a rider");
  }
}

TEST_P(PanelPlacementTest, FailurePanelLeavesTheWreckInView) {
  Start("StageCar");
  ASSERT_GE(h().DriveStroke(kStraight), 0);
  ASSERT_EQ(h().State(), "GameSystem#FailState");
  ASSERT_GT(h().RunUntil([&] { return h().Visible("Failed"); }, 200), 0);
  const Rect card = Card("Failed");
  ExpectTrainClear(card);
  for (engine::GameObject* root : h().stage().gameObject().scene()->rootObjects())
    if (root->compareTag("Obstacle") || root->name() == "Car") ExpectClear(card, Of(*root), "the car");
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelPlacementTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
