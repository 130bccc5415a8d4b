/*
 * Builds a state's label, such as "State Name: play".
 */
#include "app/FiniteStateMachine/State.h"

namespace FiniteStateMachine {

std::string State::ToString() const { return "State Name: " + name_; }

}  // namespace FiniteStateMachine
