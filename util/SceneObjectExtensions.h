#pragma once
// Shorthands on game objects: show and hide without redundant activation changes (each
// change runs OnEnable/OnDisable), layers for a whole subtree, and a component that
// exists at most once.
#include "engine/core/GameObject.h"

namespace SceneObjectExtensions {

// Activates the object unless it is already active itself.
void Show(engine::GameObject& object);
// Deactivates the object unless it is already inactive itself.
void Hide(engine::GameObject& object);
// Sets the layer of the object and all its descendants, depth first, parent first.
void SetLayerRecursive(engine::GameObject& object, int layer);

// The object's component of kind T, or a new one when it has none.
template <class T>
T& AddComponentEnsureSingle(engine::GameObject& object) {
  if (T* existing = object.getComponent<T>()) return *existing;
  return object.addComponent<T>();
}

}  // namespace SceneObjectExtensions
