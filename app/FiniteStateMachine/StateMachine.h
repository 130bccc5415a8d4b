#pragma once
// Runs one current state at a time. ChangeState is immediate, with no queue and no check
// against the current state:
//   1. the current state's Exit (if there is a current state),
//   2. the new state becomes current,
//   3. the new state's Enter.
// Changing to the current state therefore runs its Exit and Enter again, and a ChangeState
// made from inside an Enter completes before that Enter resumes (the later state stays
// current). States are not owned; they must outlive their time as the current state.
#include "app/FiniteStateMachine/State.h"

namespace FiniteStateMachine {

class StateMachine {
 public:
  // nullptr until the first ChangeState.
  State* CurrentState() const { return current_; }
  void ChangeState(State& state);
  // Runs the current state's Execute.
  void Update();

 private:
  State* current_ = nullptr;
};

}  // namespace FiniteStateMachine
