#pragma once
// Acts on a component's game object, through a weak handle: when the component (and so
// its object) is already gone, the call does nothing. Pass a Handle when the component may
// have been destroyed since it was obtained; a raw pointer must still be valid.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ComponentExtensions {

void SetActive(engine::Handle<engine::Component> component, bool active);
// Destroys the component's whole object after `seconds` of scaled time (0: end of frame).
void Destroy(engine::Handle<engine::Component> component, double seconds = 0);

}  // namespace ComponentExtensions
