#pragma once
// A named object in a scene: tag, layer, active flag, a transform and components.
// Objects are owned by the runtime; everyone else holds a raw pointer for the duration of
// a call or a Handle<GameObject> across frames.
//
// While an object is being destroyed (its components' OnDisable and OnDestroy are running),
// components added to it are never woken: they get no Awake, OnEnable, Start or OnDestroy,
// and go with the object. Children made under it then are destroyed with it as well.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class EngineContext;
class Runtime;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  // A new active object at the root of the engine's active scene (of no scene when none is
  // active; the engine destroys it at its teardown).
  static GameObject& Create(EngineContext& engine, std::string name = "GameObject");
  // A new active object at the root of `scene` (not null). A scene that is unloading is
  // refused, with an error logged: the object goes to the active scene.
  static GameObject& Create(std::string name, Scene* scene);
  // A new object under `parent`, keeping the given local pose (identity by default).
  static GameObject& Create(std::string name, Transform& parent);
  // Destroys the object and its children at the end of the frame, or after `delay`
  // seconds of scaled time. Calling it again is harmless.
  static void Destroy(GameObject* object, double delay = 0);
  // Immediate destruction; for scene unloading and failed loads, never from inside a
  // component's own callbacks. A call for an object already being destroyed does nothing.
  static void DestroyImmediate(GameObject* object);
  // Moves a root object into the persistent scene so it survives scene unloads.
  static void DontDestroyOnLoad(GameObject& object);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);
  // Active in the hierarchy and part of a loaded scene: components get lifecycle calls.
  bool isLive() const;
  bool isDestroyPending() const { return destroyPending_; }
  // Its components' OnDisable/OnDestroy are running; it is gone when that call returns.
  bool isBeingDestroyed() const { return destroying_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  // The engine the object lives in: every facility is reached through this.
  EngineContext& context() const;
  // Slash-separated path from the scene root, for error messages ("Stage/StationStart").
  std::string path() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // Takes ownership of a component made elsewhere (the content loader's factories).
  Component& addComponent(std::unique_ptr<Component> component);

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().getComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Runs `action` once when `component`, one of this object's, is destroyed (alone, or with
  // the object): right after its OnDestroy. This is how something owned by one component
  // (its subscriptions) ends with that component rather than with the whole object.
  // Returns false, keeping nothing, when the component is destroyed already.
  bool atComponentEnd(const Component& component, std::function<void()> action);

  // Sends OnTriggerEnter(other) to every enabled component of this object while it is live
  // (the physics system's delivery). Stops when this object or `other` is destroyed by one
  // of the calls. A template only because colliders are defined above the core.
  template <class ColliderType>
  void sendTriggerEnter(ColliderType& other);

 private:
  friend class Transform;
  friend class Runtime;
  friend class Scene;
  friend class SceneManager;
  friend class Component;

  explicit GameObject(std::string name);
  // A new root of `scene`, or of the active scene when null.
  static GameObject& CreateRoot(Runtime& runtime, std::string name, Scene* scene);
  void attach(std::unique_ptr<Component> component);
  void setSceneRecursive(Scene* scene);
  // Runs Awake/OnEnable or OnDisable on this subtree after its liveness may have changed.
  void onHierarchyActiveChanged(bool wasLive);
  void propagateLiveness(bool parentWasLive, bool parentIsLive);
  void enableComponents();
  void disableComponents();
  void destroyChildren();
  // Marks `c` destroyed and runs its end actions; its OnDestroy has run (or never will).
  void endComponent(Component& c);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  Runtime* runtime_ = nullptr;  // the one that owns it
  size_t storeIndex_ = 0;  // position in the runtime's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  struct EndAction {
    const Component* component;
    std::function<void()> action;
  };
  std::vector<EndAction> endActions_;
};

template <class ColliderType>
void GameObject::sendTriggerEnter(ColliderType& other) {
  static_assert(std::is_same_v<ColliderType, Collider>);
  const Handle<GameObject> self(this);
  const Handle<ColliderType> with(&other);
  // Index loop: a callback may add components.
  for (size_t i = 0; self && with && i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_ || !c.enabled_ || !isLive()) continue;
    GuardComponentCallback(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
  }
}

}  // namespace engine
