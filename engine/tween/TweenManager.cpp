#include "engine/tween/TweenManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/EngineContext.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenCore.h"

namespace engine::tween {
namespace {

// Summed frame deltas land a hair off round numbers (sixty 1/60 s frames are not exactly
// 1 s); a tween that is this close to its end has reached it.
constexpr double kEndTolerance = 1e-6;

using detail::Property;
using detail::TweenCore;

Vec3 Snap(const TweenCore& c, Vec3 v) { return c.snapping ? glm::round(v) : v; }

// Height factor of a jump arc at progress p: 0 at take-off and landing, 1 at the top.
float Arc(float p, int jumps) {
  p = std::clamp(p, 0.0f, 1.0f);
  if (p >= 1) return 0;
  const float q = p * static_cast<float>(std::max(1, jumps));
  const float f = q - std::floor(q);
  return 4 * f * (1 - f);
}

Vec3 RandomUnit(Random& random) {
  const float z = random.range(-1.0f, 1.0f);
  const float phi = random.range(0.0f, 2 * std::numbers::pi_v<float>);
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// A direction at most `degrees` away from `base`.
Vec3 Deviate(const Vec3& base, float degrees, Random& random) {
  const float angle = glm::radians(random.range(0.0f, degrees));
  Vec3 side = glm::cross(base, RandomUnit(random));
  if (glm::dot(side, side) < 1e-8f) side = glm::cross(base, std::abs(base.x) < 0.9f ? kRight : kUp);
  side = glm::normalize(side);
  return glm::normalize(base * std::cos(angle) + side * std::sin(angle));
}

// Offsets that swing back and forth, each roughly opposite the last (up to `randomness`
// degrees off), shrinking towards the end when fading out; the last one is zero.
void BuildShake(TweenCore& c, Random& random) {
  const int count =
      std::max(2, static_cast<int>(static_cast<float>(c.vibrato) * static_cast<float>(c.duration)));
  c.waypoints.resize(static_cast<size_t>(count));
  Vec3 direction = RandomUnit(random);
  for (int k = 0; k < count - 1; ++k) {
    if (k > 0) direction = Deviate(-direction, c.randomness, random);
    const float decay = c.fadeOut ? 1 - static_cast<float>(k) / static_cast<float>(count - 1) : 1;
    c.waypoints[static_cast<size_t>(k)] = direction * c.shakeStrength * decay;
  }
  c.waypoints.back() = Vec3(0);
}

Vec3 ShakeOffset(const TweenCore& c, float progress) {
  const size_t n = c.waypoints.size();
  if (n == 0) return Vec3(0);
  const float at = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(n);
  const size_t i = std::min(static_cast<size_t>(at), n - 1);
  const Vec3 from = i == 0 ? Vec3(0) : c.waypoints[i - 1];
  return glm::mix(from, c.waypoints[i], at - static_cast<float>(i));
}

// "the completion callback of a tween on Game/Train", for the error boundary's log.
std::string Origin(const TweenCore& c, const char* what) {
  std::string on;
  if (const Transform* t = c.transform.get()) {
    on = " on " + t->gameObject().path();
  } else if (const Object* target = c.target.get()) {
    if (const auto* component = dynamic_cast<const Component*>(target))
      on = " on " + component->gameObject().path() + " (" + component->typeName() + ")";
    else if (const auto* object = dynamic_cast<const GameObject*>(target))
      on = " on " + object->path();
  }
  return std::string(what) + " of a " + (c.isSequence ? "sequence" : "tween") + on;
}

}  // namespace

TweenManager::TweenManager(FrameLoop& loop) : loop_(loop), self_(this, [](TweenManager*) {}) {
  slots_.reserve(64);
  running_.reserve(64);
  killed_.reserve(64);
  freeSlots_.reserve(64);
  pool_.reserve(64);
  hook_ = loop_.addHook(FrameLoop::Phase::Tweens, [this] { update(); });
}

TweenManager::~TweenManager() {
  loop_.removeHook(hook_);
  // Every handle reads as dead from here on, even while the records below go.
  self_.reset();
  // Callbacks captured by the tweens are dropped, never run.
  running_.clear();
  killed_.clear();
  slots_.clear();
  pool_.clear();
}

Tween TweenManager::handleOf(const TweenCore& core) const {
  return Tween(self_, core.slot, core.serial);
}
Sequence TweenManager::sequenceOf(const TweenCore& core) const {
  return Sequence(self_, core.slot, core.serial);
}

size_t TweenManager::activeCount() const {
  return static_cast<size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s && !s->killed; }));
}

TweenCore& TweenManager::create(bool sequence) {
  std::unique_ptr<TweenCore> record;
  if (!pool_.empty()) {
    record = std::move(pool_.back());
    pool_.pop_back();
  } else {
    record = std::make_unique<TweenCore>();
    record->reserve();
    ++allocated_;
  }
  record->reset(sequence);
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  record->slot = slot;
  record->serial = nextSerial_++;
  record->holdFrame = loop_.context().time().frameCount();
  TweenCore& core = *record;
  slots_[slot] = std::move(record);
  running_.push_back(&core);
  return core;
}

TweenCore* TweenManager::find(uint32_t slot, uint64_t serial) const {
  if (serial == 0 || slot >= slots_.size()) return nullptr;
  TweenCore* core = slots_[slot].get();
  return core && core->serial == serial && !core->killed ? core : nullptr;
}

void TweenManager::update() {
  Busy busy(*this);
  const Time& time = loop_.context().time();
  const int64_t frame = time.frameCount();
  // Tweens made during the pass sit beyond `count`; they start next frame anyway.
  const size_t count = running_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenCore& c = *running_[i];
    if (c.killed || c.parent || !c.playing || c.complete || c.holdFrame == frame) continue;
    const double delta = c.unscaled ? time.unscaledDeltaTime() : time.deltaTime();
    // Callbacks guard themselves; what else throws is a getter or setter, and the tween goes.
    if (!GuardCallback([&] { goTo(c, c.position + delta); },
                       [&] { return Origin(c, "a getter or setter"); })) {
      markKilled(c);
      continue;
    }
    if (!c.killed && c.complete && c.autoKill) markKilled(c);
  }
}

void TweenManager::KillAll() {
  Busy busy(*this);
  for (const auto& slot : slots_)
    if (slot && !slot->killed && !slot->parent) markKilled(*slot);
}

void TweenManager::goTo(TweenCore& c, double position) {
  const double full = c.fullLength();
  if (position >= full - kEndTolerance) position = full;
  c.position = position;
  if (c.hasTarget && !c.target) {
    targetLost(c);
    return;
  }
  if (position < c.delay) return;
  const double local = position - c.delay;
  if (c.isSequence) {
    // Index loop: a child's callback may do anything, but the child list of a playing
    // sequence does not change.
    for (size_t i = 0; i < c.children.size(); ++i) {
      const TweenCore::Child child = c.children[i];
      if (local + kEndTolerance < child.start) continue;
      TweenCore& k = *child.core;
      if (k.complete || k.killed || k.targetLost) continue;
      goTo(k, local - child.start);
      if (c.killed) return;  // a child's callback killed the sequence
    }
  } else {
    if (!c.startedUp) startUp(c);
    if (!apply(c, local)) {
      targetLost(c);
      return;
    }
  }
  if (position >= full && !c.complete) {
    c.complete = true;
    invoke(c, false);
  }
}

void TweenManager::startUp(TweenCore& c) {
  c.startedUp = true;
  Transform* t = c.transform.get();
  switch (c.property) {
    case Property::Float:
      c.startFloat = c.getFloat ? c.getFloat() : 0;
      break;
    case Property::Vector:
      c.startVector = c.getVector ? c.getVector() : Vec3(0);
      break;
    case Property::Position:
      if (t) c.startVector = t->position();
      break;
    case Property::LocalPosition:
    case Property::LocalJump:
      if (t) c.startVector = t->localPosition();
      break;
    case Property::Rotation:
    case Property::LocalRotation:
      if (t)
        c.startRotation = c.property == Property::Rotation ? t->rotation() : t->localRotation();
      // q and -q are the same rotation; the one nearer the start is the shorter way.
      if (glm::dot(c.startRotation, c.endRotation) < 0) c.endRotation = -c.endRotation;
      break;
    case Property::LocalShake:
      if (t) c.startVector = t->localPosition();
      BuildShake(c, loop_.context().random());
      break;
    case Property::None:
      break;
  }
}

bool TweenManager::apply(TweenCore& c, double local) {
  const float t =
      c.duration > 0 ? static_cast<float>(std::clamp(local / c.duration, 0.0, 1.0)) : 1.0f;
  const float e = Evaluate(c.ease, t);
  if (c.property == Property::None) return true;
  if (c.property == Property::Float) {
    if (c.setFloat) c.setFloat(c.startFloat + (c.endFloat - c.startFloat) * e);
    return true;
  }
  if (c.property == Property::Vector) {
    if (c.setVector) c.setVector(glm::mix(c.startVector, c.endVector, e));
    return true;
  }
  Transform* tr = c.transform.get();
  if (!tr) return false;
  switch (c.property) {
    case Property::Position:
      tr->setPosition(Snap(c, glm::mix(c.startVector, c.endVector, e)));
      break;
    case Property::LocalPosition:
      tr->setLocalPosition(Snap(c, glm::mix(c.startVector, c.endVector, e)));
      break;
    case Property::Rotation:
      tr->setRotation(glm::slerp(c.startRotation, c.endRotation, e));
      break;
    case Property::LocalRotation:
      tr->setLocalRotation(glm::slerp(c.startRotation, c.endRotation, e));
      break;
    case Property::LocalJump: {
      Vec3 p = glm::mix(c.startVector, c.endVector, e);
      p.y += c.jumpPower * Arc(e, c.jumps);
      tr->setLocalPosition(Snap(c, p));
      break;
    }
    case Property::LocalShake:
      tr->setLocalPosition(Snap(c, c.startVector + ShakeOffset(c, e)));
      break;
    default:
      break;
  }
  return true;
}

void TweenManager::targetLost(TweenCore& c) {
  c.targetLost = true;
  // At the top it ends; inside a sequence only this child stops and the sequence goes on.
  if (!c.parent) markKilled(c);
}

void TweenManager::rewind(TweenCore& c) {
  if (c.isSequence) {
    for (size_t i = c.children.size(); i-- > 0;) rewind(*c.children[i].core);
  } else if (c.startedUp && !c.targetLost) {
    apply(c, 0);
  }
  c.position = 0;
  c.complete = false;
}

void TweenManager::restart(TweenCore& c) {
  if (c.parent) {
    spdlog::warn("tween: Restart on a tween inside a sequence is ignored; restart the sequence");
    return;
  }
  Busy busy(*this);
  rewind(c);
  c.playing = true;
  c.holdFrame = loop_.context().time().frameCount();
}

void TweenManager::complete(TweenCore& c) {
  if (c.parent) {
    spdlog::warn("tween: Complete on a tween inside a sequence is ignored");
    return;
  }
  Busy busy(*this);
  if (!c.complete) goTo(c, c.fullLength());
  if (!c.killed && c.complete && c.autoKill) markKilled(c);
}

void TweenManager::kill(TweenCore& c, bool completeFirst) {
  if (c.parent) {
    spdlog::warn("tween: Kill on a tween inside a sequence is ignored; kill the sequence");
    return;
  }
  Busy busy(*this);
  if (completeFirst && !c.complete) goTo(c, c.fullLength());
  markKilled(c);
}

void TweenManager::markKilled(TweenCore& c) {
  if (c.killed) return;
  Busy busy(*this);
  c.killed = true;
  runningDirty_ = true;
  killed_.push_back(&c);
  for (const TweenCore::Child& child : c.children) markKilled(*child.core);
  if (!c.complete) invoke(c, true);
}

bool TweenManager::nest(TweenCore& seq, TweenCore& child, double at, bool join) {
  const char* problem = nullptr;
  if (&seq == &child)
    problem = "a sequence cannot contain itself";
  else if (child.parent)
    problem = "the tween is already in a sequence";
  else if (child.startedUp || child.position > 0 || child.complete)
    problem = "the tween has already played";
  else if (seq.position > 0 || seq.complete)
    problem = "the sequence has already played";
  for (const TweenCore* p = seq.parent; p && !problem; p = p->parent)
    if (p == &child) problem = "the tween contains the sequence";
  if (problem) {
    spdlog::warn("tween: not added to the sequence: {}", problem);
    return false;
  }
  const double start = join ? seq.lastStart : std::max(0.0, at);
  seq.children.push_back({&child, start});
  seq.lastStart = start;
  child.parent = &seq;
  runningDirty_ = true;
  if (busy_ == 0) settle();
  return true;
}

CallbackId TweenManager::addListener(TweenCore& c, std::function<void()> fn, bool onKillToo) {
  const CallbackId id = c.nextListenerId++;
  c.listeners.push_back({id, std::move(fn), onKillToo, false});
  return id;
}

bool TweenManager::removeListener(TweenCore& c, CallbackId id) {
  auto it = std::find_if(c.listeners.begin(), c.listeners.end(),
                         [id](const TweenCore::Listener& l) { return l.id == id && !l.removed; });
  if (it == c.listeners.end()) return false;
  if (c.invoking > 0) {
    // Entries stay in place during a pass; a running callback lives outside the list.
    it->removed = true;
    it->fn = nullptr;
  } else {
    c.listeners.erase(it);
  }
  return true;
}

void TweenManager::invoke(TweenCore& c, bool killing) {
  Busy busy(*this);
  ++c.invoking;
  // Callbacks added during the pass are not called in it.
  const size_t count = c.listeners.size();
  for (size_t i = 0; i < count; ++i) {
    if (c.listeners[i].removed || (killing && !c.listeners[i].onKillToo)) continue;
    // Run from a local: the callback may add listeners (the vector may move) or remove
    // itself (its entry is then dropped, not the function that is running).
    std::function<void()> fn = std::move(c.listeners[i].fn);
    if (!fn) continue;
    if (!GuardCallback(
            [&] { fn(); },
            [&] { return Origin(c, killing ? "the kill callback" : "the completion callback"); })) {
      c.listeners[i].removed = true;  // dropped; swept out with the pass
      continue;
    }
    if (!c.listeners[i].removed) c.listeners[i].fn = std::move(fn);
  }
  if (--c.invoking == 0)
    std::erase_if(c.listeners, [](const TweenCore::Listener& l) { return l.removed; });
}

void TweenManager::release(TweenCore& c) {
  std::unique_ptr<TweenCore> record = std::move(slots_[c.slot]);
  freeSlots_.push_back(c.slot);
  if (!record->recyclable) return;  // freed here
  // Drop what the tween captured now, not when the record is reused.
  record->reset(false);
  record->reserve();
  record->killed = true;
  pool_.push_back(std::move(record));
}

void TweenManager::settle() {
  if (settling_) return;
  settling_ = true;
  // Releasing a record runs the destructors of what its callbacks captured, which may kill
  // yet more tweens: repeat until nothing is left.
  while (runningDirty_ || !killed_.empty()) {
    runningDirty_ = false;
    std::erase_if(running_, [](const TweenCore* c) { return c->killed || c->parent; });
    const size_t count = killed_.size();
    ++busy_;  // kills from destructors only queue
    for (size_t i = 0; i < count; ++i) release(*killed_[i]);
    --busy_;
    killed_.erase(killed_.begin(), killed_.begin() + static_cast<std::ptrdiff_t>(count));
  }
  settling_ = false;
}

}  // namespace engine::tween
