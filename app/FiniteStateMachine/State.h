#pragma once
// A named state of a StateMachine with optional actions: Enter when the machine changes to
// it, Execute on each Update while it is current, Exit when the machine leaves it. An
// empty action is skipped.
#include <functional>
#include <string>

namespace FiniteStateMachine {

class State {
 public:
  State() = default;
  explicit State(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // "State Name: " + Name
  std::string ToString() const;

  std::function<void()> Enter;
  std::function<void()> Execute;
  std::function<void()> Exit;

 private:
  std::string name_;
};

}  // namespace FiniteStateMachine
