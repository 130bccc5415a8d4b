/*
 * Resolves the weak handle once per call and forwards to the component's game object, doing
 * nothing when the handle is null or its component gone.
 */
#include "util/ComponentExtensions.h"

#include "engine/core/GameObject.h"

namespace ComponentExtensions {

void SetActive(engine::Handle<engine::Component> component, bool active) {
  if (engine::Component* c = component.get()) c->gameObject().setActive(active);
}

void Destroy(engine::Handle<engine::Component> component, double seconds) {
  if (engine::Component* c = component.get())
    engine::GameObject::Destroy(&c->gameObject(), seconds);
}

}  // namespace ComponentExtensions
