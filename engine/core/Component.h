#pragma once
// Behaviour attached to a game object. The runtime calls the lifecycle hooks below:
//
//   Awake       once, the first time the object is active in a loaded scene
//   OnEnable    each time the component becomes enabled on a live object (after Awake)
//   Start       once, before the component's first FixedUpdate or Update
//   FixedUpdate every physics step, Update every frame, LateUpdate after all Updates
//   OnTriggerEnter when another collider starts overlapping one of this object's triggers
//   OnDisable   each time it stops being enabled on a live object (also before destruction)
//   OnDestroy   once, when it is destroyed, if Awake ran
//
// "Live" means: the object is active in the hierarchy and its scene is loaded. Components
// of inactive objects get none of these calls. Destroy is deferred to the end of the frame.
// A callback that throws is logged with the object's path and the component's type, and
// the component is disabled; the frame goes on (engine/core/ErrorBoundary.h).
#include <string>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class EngineContext;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  // The engine of its game object: clocks, input, tweens, audio and the other facilities.
  EngineContext& context() const;
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isDestroyPending() const { return destroyPending_; }

  // Marks the component for destruction at the end of this frame (or after `delay`
  // seconds of scaled time).
  static void Destroy(Component* component, double delay = 0);

  // A readable type name for logs and content errors; set from the type registry.
  const std::string& typeName() const;

  // Called by the content loader once the authored fields of the whole file are set, before
  // the object wakes: derive settings from authored ones here (copy a speed into a follower).
  virtual void OnValidate() {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Runtime;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyPending_ = false;
  bool destroyed_ = false;
  uint32_t updateIndex_ = 0;  // position in the runtime's component list
};

}  // namespace engine
