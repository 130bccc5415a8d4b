// Boarding as the player sees it on the shipped game scene: the riders take off one after
// another, each with its hop, and ride seated on the cars in their own looks until they get
// off at the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Managers/AudioManager/AudioManager.h"
#include "game/People.h"
#include "game/Train.h"
#include "game/TrainSystem.h"
#include "tests/game/support/GameplayHarness.h"

namespace {

using Velunor::AudioManager;

TEST(RiderFeedbackTest, RidersHopAboardOneAfterAnotherAndRideSeatedInTheirLooks) {
  GameplayHarness h("StageStraight");
  h.Stroke({{18, 0, 15.5f}, {18, 0, 200}, {0, 0, 232}});
  ASSERT_GT(h.RunUntilState("GameSystem#MoveTutorialState", 600), 0);

  std::vector<int64_t> hops;
  for (const AudioManager::Played& p : AudioManager::Instance()->history())
    if (p.type == AudioManager::Type::SE && p.index == static_cast<int32_t>(Velunor::Audio::SE::Board))
      hops.push_back(p.frame);
  ASSERT_EQ(hops.size(), 10u);
  // Each take-off in a later frame than the one before, the ten spread over nine staggers
  // (give or take the frame the first one falls in).
  EXPECT_EQ(std::adjacent_find(hops.begin(), hops.end(), std::greater_equal<>()), hops.end());
  const double spread = 9 * Game::TrainSystem::kBoardingStagger * 60;
  EXPECT_GE(static_cast<double>(hops.back() - hops.front()), spread - 2) << "not all at once";

  const auto& figures = h.train().RiderFigures();
  const auto& riders = h.train().PickupPeoples();
  ASSERT_EQ(figures.size(), riders.size());
  std::vector<const engine::Transform*> cars;
  for (Game::Train* car : h.train().Trains()) cars.push_back(&car->gameObject().transform());
  for (size_t i = 0; i < figures.size(); ++i) {
    engine::GameObject* figure = figures[i].get();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->activeInHierarchy());
    EXPECT_NE(std::find(cars.begin(), cars.end(), figure->transform().parent()), cars.end())
        << "seated on a car";
    const int look = static_cast<Game::People*>(riders[i].get())->AvatarIndex();
    const engine::Transform* shown = figure->transform().find("Look" + std::to_string(look));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->gameObject().activeSelf()) << "figure " << i << " wears look " << look;
  }

  h.Press();
  ASSERT_GT(h.RunUntilState("GameSystem#CompleteState", 3000), 0);
  h.Release();
  h.RunFrames(2);
  EXPECT_TRUE(h.train().RiderFigures().empty()) << "the riders themselves get off";
}

}  // namespace
