/*
 * Wraps activation and layer changes; Show and Hide test the object's own flag, so an inactive
 * parent does not affect the decision.
 */
#include "util/SceneObjectExtensions.h"

namespace SceneObjectExtensions {

void Show(engine::GameObject& object) {
  if (!object.activeSelf()) object.setActive(true);
}

void Hide(engine::GameObject& object) {
  if (object.activeSelf()) object.setActive(false);
}

void SetLayerRecursive(engine::GameObject& object, int layer) {
  object.setLayer(layer);
  // Recursion ends at an object without children.
  for (engine::Transform* child : object.transform().children())
    SetLayerRecursive(child->gameObject(), layer);
}

}  // namespace SceneObjectExtensions
