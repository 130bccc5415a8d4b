/*
 * Forwards a component's lookups to its game object, queues its destruction with the runtime, and
 * pairs OnEnable with OnDisable as it is switched.
 */
#include "engine/core/Component.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeNames.h"

namespace engine {

// Needs gameObject_, which is null until GameObject::attach sets it, so a constructor cannot call
// this.
Transform& Component::transform() const { return gameObject_->transform(); }

EngineContext& Component::context() const { return gameObject_->context(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Only the flag changes here; enableComponents reads it when the object goes live.
  if (!gameObject_ || destroyed_ || !gameObject_->isLive()) return;
  if (enabled && !onEnableCalled_) {
    // Set before the call, so an OnEnable that throws or disables itself still gets its OnDisable.
    onEnableCalled_ = true;
    GuardComponentCallback(*this, "OnEnable", [this] { OnEnable(); });
  } else if (!enabled && onEnableCalled_) {
    onEnableCalled_ = false;
    GuardComponentCallback(*this, "OnDisable", [this] { OnDisable(); });
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->isLive();
}

void Component::Destroy(Component* component, double delay) {
  if (!component) return;
  component->gameObject_->context().runtime().queueDestroy(nullptr, component, delay);
}

const std::string& Component::typeName() const { return TypeNames::Of(*this); }

}  // namespace engine
