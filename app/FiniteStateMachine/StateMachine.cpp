/*
 * Switches states, setting the new one before its Enter so that a nested change exits it
 * correctly.
 */
#include "app/FiniteStateMachine/StateMachine.h"

namespace FiniteStateMachine {

void StateMachine::ChangeState(State& state) {
  if (current_ && current_->Exit) current_->Exit();
  current_ = &state;
  if (state.Enter) state.Enter();
}

void StateMachine::Update() {
  if (current_ && current_->Execute) current_->Execute();
}

}  // namespace FiniteStateMachine
