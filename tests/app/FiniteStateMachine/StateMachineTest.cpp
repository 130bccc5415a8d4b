/*
 * Checks the order in which a state machine runs its states' Enter, Execute and Exit actions.
 * Record wires a state's actions to one shared log, ChangeState and Update fill it, and TakeLog
 * hands the entries over for comparison. The current state is compared by address, against states
 * the tests own.
 */
#include "app/FiniteStateMachine/StateMachine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace FiniteStateMachine {
namespace {

// States whose actions append "<name>.<action>" to one log.
class StateMachineTest : public ::testing::Test {
 protected:
  // Overwrites all three actions, so a test that wants its own action assigns it after this call.
  void Record(State& state) {
    const std::string name = state.Name();
    state.Enter = [this, name] { log_.push_back(name + ".Enter"); };
    state.Execute = [this, name] { log_.push_back(name + ".Execute"); };
    state.Exit = [this, name] { log_.push_back(name + ".Exit"); };
  }
  // Empties the log as it returns it, so each step is compared with its own entries only.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  StateMachine machine_;
  State a_{"A"};
  State b_{"B"};
  std::vector<std::string> log_;
};

TEST_F(StateMachineTest, StartsEmptyAndUpdateDoesNothing) {
  EXPECT_EQ(machine_.CurrentState(), nullptr);
  machine_.Update();
  State unnamed;
  EXPECT_EQ(unnamed.Name(), "");
  EXPECT_EQ(unnamed.ToString(), "State Name: ");
  EXPECT_EQ(a_.ToString(), "State Name: A");
  machine_.ChangeState(unnamed);  // every action empty: nothing to run
  machine_.Update();
  EXPECT_EQ(machine_.CurrentState(), &unnamed);
}

TEST_F(StateMachineTest, ChangesRunExitThenEnterAndUpdateRunsTheCurrentExecute) {
  Record(a_);
  Record(b_);
  const struct {
    State* target;  // nullptr: Update instead of ChangeState
    std::vector<std::string> expected;
  } steps[] = {
      {&a_, {"A.Enter"}},           {nullptr, {"A.Execute"}},     {&b_, {"A.Exit", "B.Enter"}},
      {nullptr, {"B.Execute"}},     {&b_, {"B.Exit", "B.Enter"}},  // no check against the current
                                                                   // state
      {&a_, {"B.Exit", "A.Enter"}},
  };
  for (const auto& step : steps) {
    if (step.target) {
      machine_.ChangeState(*step.target);
      EXPECT_EQ(machine_.CurrentState(), step.target);
    } else {
      machine_.Update();
    }
    EXPECT_EQ(TakeLog(), step.expected);
  }
}

TEST_F(StateMachineTest, EmptyActionsAreSkipped) {
  Record(a_);
  b_.Enter = [this] { log_.push_back("B.Enter"); };  // no Execute, no Exit
  machine_.ChangeState(b_);
  machine_.Update();
  machine_.ChangeState(a_);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B.Enter", "A.Enter"}));
}

TEST_F(StateMachineTest, ChangeFromInsideEnterHappensAtOnce) {
  Record(a_);
  Record(b_);
  a_.Enter = [this] {
    log_.push_back("A.Enter begun");
    machine_.ChangeState(b_);
    log_.push_back("A.Enter rest");
  };
  machine_.ChangeState(a_);
  // a_ is already current when its Enter runs, so the nested change logs A.Exit and B.Enter before
  // A.Enter resumes.
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"A.Enter begun", "A.Exit", "B.Enter", "A.Enter rest"}));
  // The outer ChangeState must not set the current state after Enter returns, or a_ would replace
  // b_.
  EXPECT_EQ(machine_.CurrentState(), &b_);
}

}  // namespace
}  // namespace FiniteStateMachine
