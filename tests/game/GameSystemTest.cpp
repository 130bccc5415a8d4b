// Whole stage plays on the shipped game scene and small fixture stages, driven frame by frame
// with a scripted finger: the route, the boarding, the move tutorial, the train under the
// finger, pick-ups, the crash, the goal and the final run, and the two resets.
#include "game/GameSystem.h"

#include <gtest/gtest.h>

#include "app/GameScenePresenter.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "game/IStation.h"
#include "game/People.h"
#include "game/SplineDrawer.h"
#include "game/Stage.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using engine::Vec3;

// State names are compared as plain text with what the harness reports, so a renamed state must be
// renamed here too.
const std::string kDraw = "GameSystem#DrawState";
const std::string kMoveTutorial = "GameSystem#MoveTutorialState";
const std::string kMove = "GameSystem#MoveState";
const std::string kComplete = "GameSystem#CompleteState";
const std::string kFail = "GameSystem#FailState";

// Each test gets a fresh fixture whose harness does not exist until Play is called. Play therefore
// comes first in every test, since the other helpers go through h(), which dereferences the
// pointer unchecked.
class GameSystemTest : public ::testing::Test {
 protected:
  void Play(const std::string& stage) { h_ = std::make_unique<GameplayHarness>(stage); }
  GameplayHarness& h() { return *h_; }

  // The canvas rect is resolved from the container by its id on every call, so the answer reflects
  // the moment of the call and no pointer is kept between frames.
  bool Visible(const char* uiId) {
    return h().container().Resolve<engine::ui::UIRect>(uiId)->gameObject().activeSelf();
  }
  bool ResetButtonVisible() {
    return h().container().Resolve<engine::ui::Button>("ButtonReset")->gameObject().activeSelf();
  }
  // A root object of the stage scene, by name.
  engine::GameObject& StageObject(const std::string& name) {
    // Only root objects are compared, and the first match wins. An absent name throws, so callers
    // get a valid reference and need no null check; the test then fails with the name in the
    // message.
    for (engine::GameObject* root : h().stage().gameObject().scene()->rootObjects())
      if (root->name() == name) return *root;
    throw std::runtime_error("the stage has no " + name);
  }

  // The straight line up from the start platform's end, bending onto the destination.
  std::vector<Vec3> StraightRoute() {
    // Two legs: up along x = 18 from z = 15.5 to z = 200, then diagonally to (0, 0, 232), which is
    // 18 to the side and 32 further on.
    return {{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}};
  }
  // Draws the straight route and waits for the move tutorial.
  void DrawAndBoard() {
    // Needs a stage in the Draw state with its route not yet drawn. On return the finger is up and
    // the move has not begun, so callers press next. A failed ASSERT leaves only this helper, not
    // the test that called it.
    h().Stroke(StraightRoute());
    ASSERT_TRUE(h().drawer().Complete());
    ASSERT_GT(h().RunUntilState(kMoveTutorial, 120), 0);
  }
  std::string Clip(Game::People& people) {
    // The passenger must have a child called Model, as the result of find is used unchecked. A
    // model with no player, or a player with nothing current, gives an empty string, which matches
    // none of the clip names compared below.
    auto* player = people.transform().find("Model")->gameObject().getComponent<
        engine::anim::AnimationPlayer>();
    return player && player->current() ? player->current()->clip().name() : "";
  }

  std::unique_ptr<GameplayHarness> h_;
};

TEST_F(GameSystemTest, StraightStageEndToEnd) {
  Play("StageStraight");
  EXPECT_EQ(h().State(), kDraw);
  h().RunFrames(1);
  EXPECT_EQ(h().game().Peoples().size(), 10u) << "the station's ten passengers";
  // Two points are there before anything is drawn, so a count of 3 or more means that the finger
  // has added to the route. Later checks for 2 mean the route is back to this state.
  EXPECT_EQ(h().drawer().Count(), 2) << "the start platform";
  EXPECT_TRUE(Visible("DrawTutorial"));
  EXPECT_TRUE(StageObject("DrawHint").activeSelf()) << "the stage's draw-line hint";
  EXPECT_FALSE(ResetButtonVisible());

  // The first stroke points past the platform hide the tutorials and show the reset button.
  h().Stroke({{18, 0, 15.5f}, {18, 0, 40}}, 5.0f, /*release=*/false);
  h().RunFrames(1);
  EXPECT_GE(h().drawer().Count(), 3);
  EXPECT_FALSE(Visible("DrawTutorial"));
  EXPECT_FALSE(StageObject("DrawHint").activeSelf());
  EXPECT_TRUE(ResetButtonVisible());

  // Completing the route boards the ten passengers; the tutorial follows the last jump.
  h().Stroke({{18, 0, 40}, {18, 0, 200}, {0, 0, 232}});
  ASSERT_TRUE(h().drawer().Complete());
  EXPECT_EQ(h().State(), kDraw) << "still boarding";
  const int boarding = h().RunUntilState(kMoveTutorial, 120);
  ASSERT_GT(boarding, 20) << "the jumps take about half a second";
  // The list hands out interface pointers. The cast is unchecked and relies on the passengers of
  // these stages being Game::People.
  for (const Game::PeopleRef& p : h().game().Peoples())
    EXPECT_FALSE(static_cast<Game::People*>(p.get())->gameObject().activeSelf()) << "aboard";
  EXPECT_TRUE(Visible("MoveTutorial"));

  // Holding at once: the move starts when the 0.4 s are over, not before.
  h().Press();
  const int wait = h().RunUntilState(kMove, 60);
  // At 60 frames a second 0.4 s is 24 frames; one frame either way is allowed for where the press
  // falls within the wait.
  EXPECT_GE(wait, 23);
  EXPECT_LE(wait, 25);
  EXPECT_FALSE(Visible("MoveTutorial"));

  // Hold until the goal, then let go: the train runs on to the end by itself.
  ASSERT_GT(h().RunUntil([&] { return h().train().IsReachDestStation(); }, 400), 0);
  h().Release();
  // Both hold a frame index of the loop below, with -1 for not seen yet. Stepping one frame at a
  // time puts the two events on the same scale: with success at frame 100, the dance may be seen
  // at 111 at the earliest.
  int riderDancing = -1;
  int successFrame = -1;
  for (int frame = 0; frame < 600 && riderDancing < 0; ++frame) {
    h().RunFrames(1);
    // The second condition makes this block run once, on the first frame that shows the success,
    // while the riders can still be caught before their dance.
    if (h().successes == 1 && successFrame < 0) {
      successFrame = frame;
      EXPECT_EQ(h().State(), kComplete);
      for (const Game::PeopleRef& p : h().game().Peoples())
        EXPECT_NE(Clip(*static_cast<Game::People*>(p.get())), "PassengerDance")
            << "the signal goes out before the riders land";
    }
    // The first passenger alone ends the loop. The checks after it then expect the whole list to
    // be dancing by that same frame.
    auto* first = static_cast<Game::People*>(h().game().Peoples().front().get());
    if (Clip(*first) == "PassengerDance") riderDancing = frame;
  }
  ASSERT_GE(successFrame, 0);
  ASSERT_GT(riderDancing, successFrame + 10) << "they dance once they have landed";
  EXPECT_EQ(h().failures, 0);
  for (const Game::PeopleRef& p : h().game().Peoples()) {
    auto* people = static_cast<Game::People*>(p.get());
    EXPECT_TRUE(people->gameObject().activeSelf());
    EXPECT_EQ(Clip(*people), "PassengerDance");
    EXPECT_EQ(people->transform().parent(), nullptr) << "off the train";
  }
  EXPECT_FALSE(ResetButtonVisible());
}

TEST_F(GameSystemTest, GimmickPassengerBoardsOnceAndRidesToTheDestination) {
  Play("StageGimmick");
  h().RunFrames(1);
  auto gimmicks = h().game().GimmickPeoples();
  ASSERT_EQ(gimmicks.size(), 1u);
  auto* rider = static_cast<Game::People*>(gimmicks[0].get());
  EXPECT_EQ(Clip(*rider), "PassengerWalk");
  EXPECT_TRUE(rider->transform().find("Model/Hips/Body/Look2")->gameObject().activeSelf())
      << "the stage gives this copy its own look";
  EXPECT_TRUE(rider->transform().find("Ring")->gameObject().activeSelf());

  DrawAndBoard();
  h().Press();
  // The tag change is the sign of the pick-up: a waiting passenger is tagged People and a
  // collected one PickUpPeople.
  ASSERT_GT(h().RunUntil([&] { return rider->Tag() == "PickUpPeople"; }, 400), 0);
  EXPECT_FALSE(rider->transform().find("Ring")->gameObject().activeSelf());
  EXPECT_EQ(h().game().Peoples().size(), 11u);
  h().RunFrames(30);  // all cars pass the passenger: still one pick-up
  EXPECT_EQ(h().game().Peoples().size(), 11u);
  ASSERT_GT(h().RunUntil([&] { return h().train().IsReachDestStation(); }, 400), 0);
  h().Release();
  ASSERT_GT(h().RunUntilState(kComplete, 600), 0);
  ASSERT_GT(h().RunUntil([&] { return Clip(*rider) == "PassengerDance"; }, 200), 0);
  // The rider joined after the ten station passengers, so it is eleventh in the list and takes
  // index 10. The destination needs at least eleven places for this lookup.
  const Vec3 place = h().stage().StationDest()->PeopleLocators()[10]->position();
  EXPECT_LT(glm::distance(rider->Position(), place), 0.01f) << "the eleventh place";
}

TEST_F(GameSystemTest, CrashFailsAndThrowsTheTrainAndTheCarOneFrameLater) {
  Play("StageCar");
  DrawAndBoard();
  h().Press();
  // The run stops on the first frame that shows the Fail state, so everything checked up to the
  // next RunFrames describes the contact frame itself. Running a frame in between would let the
  // impulse in and break the low-speed checks.
  ASSERT_GT(h().RunUntilState(kFail, 600), 0);
  EXPECT_EQ(h().failures, 1);
  EXPECT_EQ(h().successes, 0);
  EXPECT_FALSE(ResetButtonVisible());

  engine::GameObject& car = StageObject("Car");
  EXPECT_EQ(car.getComponent<engine::spline::SplineFollower>(), nullptr) << "stops at once";
  auto* carBody = car.getComponent<engine::Rigidbody>();
  ASSERT_NE(carBody, nullptr);
  EXPECT_FLOAT_EQ(carBody->angularDrag(), 0.1f);
  EXPECT_FALSE(car.getComponent<engine::Collider>()->isTrigger());
  EXPECT_LT(glm::length(carBody->velocity()), 1.0f) << "no impulse in the contact frame";
  // The train cars already have bodies, which the crash releases: no longer kinematic, under
  // gravity and with no constraints left. The car on the road, in contrast, is checked for having
  // received one.
  for (Game::Train* t : h().train().Trains()) {
    auto* body = t->gameObject().getComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    EXPECT_EQ(body->constraints(), 0u);
    EXPECT_LT(glm::length(body->velocity()), 1.0f);
  }

  // Exactly one frame separates the contact from the throw. The body pointer taken above is
  // reused, so the impulse has to act on that same body.
  h().RunFrames(1);
  EXPECT_GT(glm::length(carBody->velocity()), 5.0f);
  EXPECT_GT(carBody->velocity().y, 0.0f) << "the upward modifier lifts";
  for (Game::Train* t : h().train().Trains())
    EXPECT_GT(glm::length(t->gameObject().getComponent<engine::Rigidbody>()->velocity()), 1.0f);
  EXPECT_EQ(h().State(), kFail);
}

TEST_F(GameSystemTest, ResetWhileDrawingCutsTheRouteBackAndIgnoresQuickRepeats) {
  Play("StageStraight");
  h().Stroke({{18, 0, 15.5f}, {18, 0, 60}});
  ASSERT_GT(h().drawer().Count(), 3);
  EXPECT_TRUE(ResetButtonVisible());

  h().ClickReset();
  h().RunFrames(1);
  // The route is cut on the frame that takes the click, while the button is checked one frame
  // later because its hiding lags behind.
  EXPECT_EQ(h().drawer().Count(), 2);
  EXPECT_FALSE(h().drawer().Complete());
  EXPECT_TRUE(Visible("DrawTutorial"));
  EXPECT_TRUE(StageObject("DrawHint").activeSelf());
  h().RunFrames(1);
  EXPECT_FALSE(ResetButtonVisible()) << "hidden on the next frame";
  EXPECT_EQ(h().State(), kDraw);

  // Within 10 frames of the accepted click: draw again, click again: nothing is reset.
  h().Stroke({{18, 0, 15.5f}, {18, 0, 30}});
  ASSERT_GE(h().drawer().Count(), 3);
  EXPECT_FALSE(Visible("DrawTutorial")) << "hidden again at the next third point";
  h().ClickReset();
  h().RunFrames(1);
  EXPECT_GE(h().drawer().Count(), 3) << "a click within 10 frames of an accepted one";

  // Ten frames run here alone are enough to get past the limit, however many the stroke and the
  // ignored click took.
  h().RunFrames(10);
  h().ClickReset();
  h().RunFrames(1);
  EXPECT_EQ(h().drawer().Count(), 2) << "accepted again after 10 frames";
}

TEST_F(GameSystemTest, ResetWhileMovingRestoresTheStageAndOnlyStationPassengersBoardAgain) {
  Play("StageGimmick");
  auto* rider = static_cast<Game::People*>(h().game().GimmickPeoples()[0].get());
  // Taken before the ride as the place the reset must bring the passenger back to.
  const Vec3 authored = rider->Position();
  DrawAndBoard();

  h().ClickReset();  // reset clicks during the move tutorial do nothing
  h().RunFrames(2);
  EXPECT_EQ(h().State(), kMoveTutorial);
  EXPECT_TRUE(h().drawer().Complete());

  h().Press();
  ASSERT_GT(h().RunUntil([&] { return rider->Tag() == "PickUpPeople"; }, 400), 0);
  h().Release();
  h().RunFrames(40);  // the rider's jump is over: it rides hidden on the train
  EXPECT_FALSE(rider->gameObject().activeSelf());
  ASSERT_EQ(h().State(), kMove);
  EXPECT_TRUE(ResetButtonVisible()) << "stays up from drawing through the move";

  h().ClickReset();
  // A single frame has to carry out the whole reset: state, route, passenger list, train speed and
  // the picked-up rider are all checked straight after it.
  h().RunFrames(1);
  EXPECT_EQ(h().State(), kDraw);
  EXPECT_EQ(h().drawer().Count(), 2);
  EXPECT_EQ(h().game().Peoples().size(), 10u);
  EXPECT_EQ(h().train().Velocity(), 0.0);
  EXPECT_FALSE(Visible("MoveTutorial"));
  EXPECT_TRUE(rider->gameObject().activeSelf());
  EXPECT_EQ(rider->Tag(), "People");
  EXPECT_LT(glm::distance(rider->Position(), authored), 1e-3f);
  // The reset leaves the passenger idle, although on a freshly loaded stage it plays
  // PassengerWalk.
  EXPECT_EQ(Clip(*rider), "PassengerIdle");
  EXPECT_TRUE(rider->transform().find("Ring")->gameObject().activeSelf());
  const auto& locators = h().stage().StationStart()->PeopleLocators();
  const auto stationPeoples = h().game().StationPeoples();
  // Passengers and places share their order: passenger i stands at locator i. The loop is bounded
  // by the passengers, so there must be at least as many places.
  for (size_t i = 0; i < stationPeoples.size(); ++i) {
    auto* people = static_cast<Game::People*>(stationPeoples[i].get());
    EXPECT_TRUE(people->gameObject().activeSelf());
    EXPECT_LT(glm::distance(people->Position(), locators[i]->position()), 1e-3f);
  }

  // The next route boards the ten station passengers only.
  h().RunFrames(10);
  DrawAndBoard();
  EXPECT_EQ(h().game().Peoples().size(), 10u);
  // The tag shows that the rider is waiting on the stage again and did not board with the others;
  // a pick-up would have changed it.
  EXPECT_EQ(rider->Tag(), "People");
}

// The water covers x from -2 to 38 and z from 100 to 140, so a stroke straight up x = 18 runs into
// it at z = 100.
TEST_F(GameSystemTest, NoRailOverWaterTheRouteGoesAround) {
  Play("StageNoDraw");
  h().Stroke({{18, 0, 15.5f}, {18, 0, 200}});
  // Copied, because the next stroke has to start from this point while it extends the line.
  const Vec3 stalled = h().drawer().LinePoints().back();
  EXPECT_LT(stalled.z, 100.5f) << "no point on the water";
  EXPECT_FALSE(h().drawer().Complete());

  // The detour goes sideways to x = -12, ten units clear of the water's edge at -2, and turns
  // towards the destination only at z = 200, well beyond the far edge at 140.
  h().Stroke({{stalled.x, 0, stalled.z}, {-12, 0, stalled.z}, {-12, 0, 200}, {0, 0, 232}});
  EXPECT_TRUE(h().drawer().Complete());
  for (const Vec3& p : h().drawer().LinePoints())
    EXPECT_FALSE(p.x > -2 && p.x < 38 && p.z > 100 && p.z < 140) << p.x << ", " << p.z;
}

TEST_F(GameSystemTest, ACarHittingTheStandingTrainExplodesButTheStagePlayGoesOn) {
  Play("StageCrossing");
  engine::GameObject& car = StageObject("Car");
  // Nothing is drawn or pressed, so the train stands still. The car gains a rigid body only
  // through the contact, which makes its appearance the signal to wait for.
  ASSERT_GT(h().RunUntil([&] { return car.getComponent<engine::Rigidbody>() != nullptr; }, 400), 0);
  h().RunFrames(30);
  EXPECT_EQ(h().State(), kDraw) << "contacts before the move are not observed";
  EXPECT_EQ(h().failures, 0);
  // Speed and distance are added so that either is enough: a car that has already come to rest 4
  // units away gives 0 + 4 and passes, as does one still flying near the start.
  EXPECT_GT(glm::length(car.getComponent<engine::Rigidbody>()->velocity()) +
                glm::distance(car.transform().position(), Vec3(10, 0, 15.5f)),
            1.0f)
      << "thrown";
  // Unlike in a crash during the move, the train's bodies must stay kinematic, or the standing
  // train would be knocked about before the play begins.
  for (Game::Train* t : h().train().Trains())
    EXPECT_TRUE(t->gameObject().getComponent<engine::Rigidbody>()->isKinematic());
}

TEST_F(GameSystemTest, AResetDuringAPickUpJumpLeavesThePassengerStandingOnTheStage) {
  Play("StageGimmick");
  auto* rider = static_cast<Game::People*>(h().game().GimmickPeoples()[0].get());
  const Vec3 authored = rider->Position();
  DrawAndBoard();
  h().Press();
  ASSERT_GT(h().RunUntil([&] { return rider->Tag() == "PickUpPeople"; }, 400), 0);
  h().Release();
  h().ClickReset();  // the rider is still in the air
  // Longer than the jump, so that anything its end would still do to the passenger has had time to
  // happen before the checks.
  h().RunFrames(60);
  EXPECT_EQ(h().State(), kDraw);
  EXPECT_TRUE(rider->gameObject().activeSelf()) << "not hidden by the end of its jump";
  EXPECT_LT(glm::distance(rider->Position(), authored), 1e-3f);
}

TEST_F(GameSystemTest, ResetsDuringTheBoardingAndAfterTheGoalAreNotTaken) {
  Play("StageStraight");
  h().Stroke(StraightRoute());
  ASSERT_TRUE(h().drawer().Complete());
  // Two frames are far fewer than the boarding takes, so the click falls in the middle of the
  // jumps.
  h().RunFrames(2);
  h().ClickReset();  // the passengers are in the air
  h().RunFrames(1);
  EXPECT_TRUE(h().drawer().Complete()) << "the route stays";
  ASSERT_GT(h().RunUntilState(kMoveTutorial, 120), 0);

  h().Press();
  ASSERT_GT(h().RunUntil([&] { return h().train().IsReachDestStation(); }, 400), 0);
  h().ClickReset();
  h().RunFrames(1);
  // The finger is still down and the train may be on its final run or already done, so the check
  // only rules out a return to drawing.
  EXPECT_NE(h().State(), kDraw);
  EXPECT_GT(h().drawer().Count(), 2);
  ASSERT_GT(h().RunUntilState(kComplete, 300), 0);
  EXPECT_EQ(h().successes, 1);
}

// The stage scene can go under the game system before anyone clears it (an unload takes its
// frames before the presenter's Clear): nothing may reach the stage's stations after that.
TEST_F(GameSystemTest, AStageUnloadedUnderThePlayLeavesNoStationInUse) {
  Play("StageStraight");
  h().RunFrames(1);
  ASSERT_EQ(h().State(), kDraw);
  ASSERT_EQ(h().drawer().Count(), 2) << "the tutorials wait for the first drawn point";
  // The name is fetched while the stage is still there. After the unload the test no longer uses
  // h().stage() or StageObject, which both depend on it.
  const std::string scene = h().StageSceneName();
  auto unload = h().engine().scenes().unloadSceneAsync(scene);
  ASSERT_GT(h().RunUntil([&] { return unload->done; }, 10), 0);
  EXPECT_EQ(h().game().CurrentStage(), nullptr);
  EXPECT_EQ(h().presenter().CurrentStage(), nullptr);

  // A point drawn now hides the draw tutorials, the start station's arrow among them.
  const Vec3 end = h().drawer().LinePoints().back();
  // The point goes straight into the drawer, without the finger. It lies 5 units past the last
  // one, far enough to be accepted, and raises the count from 2 to 3, which is what hides the
  // tutorials.
  ASSERT_TRUE(h().drawer().AddPointIfNotTooClose(end + Vec3(0, 0, 5)));
  h().drawer().UpdateSpline();
  h().RunFrames(3);
  EXPECT_FALSE(Visible("DrawTutorial"));
  // With the stage gone the passenger lists must come back empty rather than refer to its
  // stations, and the game stays in the Draw state.
  EXPECT_TRUE(h().game().StationPeoples().empty());
  EXPECT_TRUE(h().game().GimmickPeoples().empty());
  EXPECT_EQ(h().State(), kDraw);
}

}  // namespace
