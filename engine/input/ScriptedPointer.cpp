/*
 * Turns calls into scripted events on Input's queue, tracking pressed_ at once rather than at the
 * poll, so a press and release before one poll still queue Down, then Up.
 */
#include "engine/input/ScriptedPointer.h"

#include "engine/input/Input.h"

namespace engine::input {

using Kind = PointerEvent::Kind;
constexpr PointerEvent::Source kScripted = PointerEvent::Source::Scripted;

void ScriptedPointer::pressAt(Vec2 position) {
  position_ = position;
  // Pressing a pointer that is already down only moves it.
  input_.push({pressed_ ? Kind::Move : Kind::Down, kScripted, 0, position});
  pressed_ = true;
}

void ScriptedPointer::moveTo(Vec2 position) {
  position_ = position;
  input_.push({Kind::Move, kScripted, 0, position});
}

void ScriptedPointer::release() {
  // Releasing an unpressed pointer queues nothing.
  if (!pressed_) return;
  pressed_ = false;
  input_.push({Kind::Up, kScripted, 0, position_});
}

}  // namespace engine::input
