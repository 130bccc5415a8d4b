#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

detail::TweenCore* Tween::core() const {
  return TweenManager::exists() ? TweenManager::current().find(slot_, serial_) : nullptr;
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
  if (!c || !callback) return 0;
  return TweenManager::current().addListener(*c, std::move(callback), false);
}

bool Tween::RemoveOnComplete(CallbackId id) {
  detail::TweenCore* c = core();
  return c && TweenManager::current().removeListener(*c, id);
}

void Tween::Kill(bool complete) {
  if (detail::TweenCore* c = core()) TweenManager::current().kill(*c, complete);
}

void Tween::Complete() {
  if (detail::TweenCore* c = core()) TweenManager::current().complete(*c);
}

void Tween::Restart() {
  if (detail::TweenCore* c = core()) TweenManager::current().restart(*c);
}

void Tween::Pause() {
  if (detail::TweenCore* c = core()) c->playing = false;
}

void Tween::Play() {
  if (detail::TweenCore* c = core()) c->playing = true;
}

Sequence Sequence::Create() {
  TweenManager& manager = TweenManager::current();
  return TweenManager::sequenceOf(manager.create(true));
}

void Sequence::add(float at, Tween tween, bool join) {
  detail::TweenCore* seq = core();
  detail::TweenCore* child = tween.core();
  if (!seq || !child) return;
  TweenManager::current().nest(*seq, *child, at, join);
}

Sequence& Sequence::Append(Tween tween) {
  if (const detail::TweenCore* c = core()) add(static_cast<float>(c->span()), tween, false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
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
    c->intervalEnd = c->lastStart + std::max(0.0f, seconds);
  }
  return *this;
}

}  // namespace engine::tween
