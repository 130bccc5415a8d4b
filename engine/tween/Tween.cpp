/*
 * Implements the handles by looking the tween up again when they are used: core() goes from the
 * weak manager reference through slot and serial to the live object, and a null result makes the
 * call a no-op or gives a neutral value. Settings are written straight into that object, while
 * killing, completing, restarting, listeners and nesting go through the manager. A non-null core()
 * also means a non-null manager(), which the code relies on when it calls both.
 */
#include "engine/tween/Tween.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

// The weak reference only tells whether the manager still lives; the Engine owns it, and
// everything here runs on the main thread, so the pointer stays good for the call.
TweenManager* Tween::manager() const { return manager_.lock().get(); }

// The slot may have been reused for another tween, so the serial has to match too. Don't keep the
// pointer across a call that can kill the tween.
detail::TweenCore* Tween::core() const {
  const TweenManager* m = manager();
  return m ? m->find(slot_, serial_) : nullptr;
}

bool Tween::IsActive() const { return core() != nullptr; }

bool Tween::IsPlaying() const {
  const detail::TweenCore* c = core();
  return c && c->playing && !c->complete;
}

bool Tween::IsComplete() const {
  const detail::TweenCore* c = core();
  return c && c->complete;
}

// Also 0 for a dead handle; IsActive tells that from a tween of no length.
float Tween::Duration() const {
  const detail::TweenCore* c = core();
  return c ? static_cast<float>(c->fullLength()) : 0.0f;
}

float Tween::Elapsed() const {
  const detail::TweenCore* c = core();
  return c ? static_cast<float>(c->position) : 0.0f;
}

Tween& Tween::SetEase(Ease ease) {
  if (detail::TweenCore* c = core()) c->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (detail::TweenCore* c = core()) c->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (detail::TweenCore* c = core()) c->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetRecyclable(bool recyclable) {
  if (detail::TweenCore* c = core()) c->recyclable = recyclable;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
  if (detail::TweenCore* c = core()) c->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  if (detail::TweenCore* c = core()) {
    c->hasTarget = target != nullptr;
    c->target = Handle<Object>(const_cast<Object*>(target));
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  AddOnComplete(std::move(callback));
  return *this;
}

CallbackId Tween::AddOnComplete(std::function<void()> callback) {
  detail::TweenCore* c = core();
  // An empty callback is refused with 0 as well, since calling an empty std::function would throw.
  if (!c || !callback) return 0;
  return manager()->addListener(*c, std::move(callback), false);
}

bool Tween::RemoveOnComplete(CallbackId id) {
  detail::TweenCore* c = core();
  return c && manager()->removeListener(*c, id);
}

void Tween::Kill(bool complete) {
  if (detail::TweenCore* c = core()) manager()->kill(*c, complete);
}

void Tween::Complete() {
  if (detail::TweenCore* c = core()) manager()->complete(*c);
}

void Tween::Restart() {
  if (detail::TweenCore* c = core()) manager()->restart(*c);
}

void Tween::Pause() {
  if (detail::TweenCore* c = core()) c->playing = false;
}

// Sets the flag only: on a completed tween IsPlaying stays false, because complete is not cleared.
void Tween::Play() {
  if (detail::TweenCore* c = core()) c->playing = true;
}

Sequence Sequence::Create(TweenManager& tweens) { return tweens.sequenceOf(tweens.create(true)); }

void Sequence::add(float at, Tween tween, bool join) {
  detail::TweenCore* seq = core();
  detail::TweenCore* child = tween.core();
  if (!seq || !child) return;
  TweenManager* m = manager();
  if (tween.manager() != m) {
    spdlog::warn("tween: not added to the sequence: the tween belongs to another engine");
    return;
  }
  m->nest(*seq, *child, at, join);
}

// The span is read before nesting, so the child starts where the timeline ended: at 2 if it was 2
// seconds long.
Sequence& Sequence::Append(Tween tween) {
  if (const detail::TweenCore* c = core()) add(static_cast<float>(c->span()), tween, false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  // With join set, the child takes the last start instead of this 0.
  add(0, tween, true);
  return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
  add(seconds, tween, false);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (detail::TweenCore* c = core()) {
    // An interval counts as the last thing added: Join after it starts with it.
    c->lastStart = c->span();
    // A span of 2 and an interval of 0.5 give lastStart 2 and intervalEnd 2.5; a negative interval
    // counts as 0.
    c->intervalEnd = c->lastStart + std::max(0.0f, seconds);
  }
  return *this;
}

}  // namespace engine::tween
