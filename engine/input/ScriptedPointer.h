#pragma once
// A pointer driven by code instead of a device: tests, the built-in autoplay and replays
// press, move and release it. Each call queues one event that takes effect in the next
// Input phase, so a call made before runFrame() (or during any frame callback) is seen by
// the whole next frame. Input's scripted driver, when set, is called at the start of every
// Input phase and may queue that frame's events itself.
#include "engine/core/Math.h"

namespace engine::input {

class Input;

class ScriptedPointer {
 public:
  explicit ScriptedPointer(Input& input) : input_(input) {}

  void pressAt(Vec2 position);
  void moveTo(Vec2 position);
  void release();
  // Press and release at `position` within the next frame.
  void tap(Vec2 position) {
    pressAt(position);
    release();
  }

  // Whether the queued script leaves the pointer pressed.
  bool pressed() const { return pressed_; }
  Vec2 position() const { return position_; }

 private:
  Input& input_;
  Vec2 position_{0, 0};
  bool pressed_ = false;
};

}  // namespace engine::input
