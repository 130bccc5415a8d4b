/*
 * Turns queued pointer events into one pointer state per frame. handleEvent converts SDL events to
 * pixels and pushes them into pending_, where scripted events land too. poll, run as a hook of the
 * Input phase, applies them in order through apply, which tracks what each source holds down and
 * sets the edges when the combined state changes. While replaying, poll drops the queue and copies
 * replayed_ instead.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <stdexcept>

#include "engine/input/ScriptedPointer.h"

namespace engine::input {

Input::Input(FrameLoop& loop) : loop_(loop), scripted_(std::make_unique<ScriptedPointer>(*this)) {
  pending_.reserve(64);
  applying_.reserve(64);
  touches_.reserve(10);
  hook_ = loop_.addHook(FrameLoop::Phase::Input, [this] { poll(); });
}

Input::~Input() {
  // The hook captures this, so it must go before the members do; the loop has to outlive this
  // object.
  loop_.removeHook(hook_);
}

int Input::touchCount() const {
  if (replaying_) return replayed_.touchCount;
  const int count = static_cast<int>(touches_.size()) + (scriptedHeld_ ? 1 : 0);
  // With multi-touch off, one finger plus a pressed scripted pointer would add up to 2 but reads
  // as 1.
  return multiTouch_ ? count : std::min(count, 1);
}

void Input::setDisplaySize(Vec2 windowSize, Vec2 drawableSize) {
  // A size with a zero or negative side is ignored and the last good one kept, since handleEvent
  // divides by window_.
  if (windowSize.x > 0 && windowSize.y > 0) window_ = windowSize;
  if (drawableSize.x > 0 && drawableSize.y > 0) drawable_ = drawableSize;
}

void Input::handleEvent(const SDL_Event& e) {
  const Vec2 pointScale = drawable_ / window_;
  auto mouseAt = [&](int x, int y) {
    // With a 540x960 window and a 1080x1920 drawable the scale is 2, so the mouse at (100, 60)
    // becomes (200, 1800).
    return Vec2(static_cast<float>(x) * pointScale.x,
                drawable_.y - static_cast<float>(y) * pointScale.y);
  };
  auto fingerAt = [&](float x, float y) { return Vec2(x * drawable_.x, (1.0f - y) * drawable_.y); };
  using K = PointerEvent::Kind;
  using S = PointerEvent::Source;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as synthesised mouse events; the finger events count instead.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      push({e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up, S::Mouse, 0,
            mouseAt(e.button.x, e.button.y)});
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      push({K::Move, S::Mouse, 0, mouseAt(e.motion.x, e.motion.y)});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const K kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERUP ? K::Up : K::Move;
      push({kind, S::Touch, static_cast<int64_t>(e.tfinger.fingerId),
            fingerAt(e.tfinger.x, e.tfinger.y)});
      return;
    }
    default:
      return;
  }
}

PointerFrame Input::frame() const {
  return {down_, held_, up_, touchCount(), position_, pressPosition_, releasePosition_};
}

void Input::setReplaying(bool replaying) {
  replaying_ = replaying;
  replayQueued_ = false;
  replayed_ = frame();
}

void Input::poll() {
  if (scriptedDriver_) scriptedDriver_(*scripted_);
  if (replaying_) {
    // This also drops what the scripted driver has just queued. Events left here would all apply
    // in the first poll after the replay.
    pending_.clear();
    if (!replayQueued_) {
      // replayed_ still holds the last frame; with its edges left set, one recorded press would
      // count again in every poll without a new frame.
      replayed_.down = false;
      replayed_.up = false;
    }
    replayQueued_ = false;
    down_ = replayed_.down;
    held_ = replayed_.held;
    up_ = replayed_.up;
    position_ = replayed_.position;
    pressPosition_ = replayed_.pressPosition;
    releasePosition_ = replayed_.releasePosition;
    return;
  }
  down_ = false;
  up_ = false;
  applying_.swap(pending_);
  for (const PointerEvent& event : applying_) apply(event);
  applying_.clear();
  // Taken after all events, so a tap within one frame ends with down_ and up_ true and held_
  // false.
  held_ = pressed();
}

// Edges come from comparing pressed() before and after the event, over all sources together: a
// finger landing while the mouse is held gives no second down, and up waits until the last source
// lets go.
void Input::apply(const PointerEvent& event) {
  using K = PointerEvent::Kind;
  const bool wasPressed = pressed();
  bool movesPrimary = false;
  switch (event.source) {
    case PointerEvent::Source::Mouse:
      if (event.kind == K::Down) mouseHeld_ = true;
      if (event.kind == K::Up) mouseHeld_ = false;
      movesPrimary = true;  // the mouse position is tracked while hovering, too
      break;
    case PointerEvent::Source::Scripted:
      if (event.kind == K::Down) scriptedHeld_ = true;
      if (event.kind == K::Up) scriptedHeld_ = false;
      movesPrimary = true;
      break;
    case PointerEvent::Source::Touch: {
      auto it = std::find_if(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.id == event.id; });
      if (event.kind == K::Down) {
        if (it != touches_.end()) break;  // a repeated down of a known finger
        if (!multiTouch_ && !touches_.empty()) break;
        touches_.push_back({event.id, event.position});
        movesPrimary = touches_.size() == 1;
      } else if (it == touches_.end()) {
        break;  // a finger that was never counted
      } else if (event.kind == K::Move) {
        it->position = event.position;
        movesPrimary = it == touches_.begin();
      } else {
        // Read before the erase, which invalidates the iterator. If the first finger lifts while a
        // second rests at (300, 500), the pointer jumps there and stays pressed, with no up.
        const bool wasFirst = it == touches_.begin();
        touches_.erase(it);
        // The next finger takes over the pointer; the last one leaves it where it lifted.
        if (wasFirst) position_ = touches_.empty() ? event.position : touches_.front().position;
      }
      break;
    }
  }
  // Set before the edge checks, so that press and release positions include this event.
  if (movesPrimary) position_ = event.position;
  const bool isPressed = pressed();
  if (!wasPressed && isPressed) {
    down_ = true;
    pressPosition_ = position_;
  }
  if (wasPressed && !isPressed) {
    up_ = true;
    releasePosition_ = position_;
  }
}

}  // namespace engine::input
