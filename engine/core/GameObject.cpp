#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Scene* scene) {
  Runtime& rt = Runtime::current();
  GameObject& go = rt.adoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  if (!scene) scene = rt.scenes().activeScene();
  if (scene) {
    go.scene_ = scene;
    scene->addRoot(go);
  }
  return go;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
  Runtime& rt = Runtime::current();
  GameObject& go = rt.adoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  go.transform_.parent_ = &parent;
  parent.children_.push_back(&go.transform_);
  go.scene_ = parent.gameObject().scene();
  return go;
}

void GameObject::Destroy(GameObject* object, double delay) {
  if (!object) return;
  Runtime::current().queueDestroy(object, nullptr, delay);
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
  SceneManager& scenes = Runtime::current().scenes();
  scenes.moveToScene(object, scenes.persistentScene());
}

void GameObject::DestroyImmediate(GameObject* object) {
  if (!object) return;
  Runtime& rt = Runtime::current();
  // Children go first, so a parent's OnDestroy never sees half-destroyed descendants.
  while (!object->transform_.children_.empty())
    DestroyImmediate(&object->transform_.children_.back()->gameObject());
  if (object->isLive()) object->disableComponents();
  for (auto& c : object->components_) {
    if (c->awoken_ && !c->destroyed_)
      GuardComponentCallback(*c, "OnDestroy", [&c] { c->OnDestroy(); });
    c->destroyed_ = true;
  }
  if (object->transform_.parent_) {
    object->transform_.detachFromParent();
  } else if (object->scene_) {
    object->scene_->removeRoot(*object);
  }
  for (auto& c : object->components_) rt.unregisterComponent(*c);
  rt.releaseObject(*object);
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent_)
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

bool GameObject::isLive() const { return scene_ && scene_->isLoaded() && activeInHierarchy(); }

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  const bool wasLive = isLive();
  activeSelf_ = active;
  onHierarchyActiveChanged(wasLive);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent_; t; t = t->parent_) p = t->gameObject().name_ + "/" + p;
  return p;
}

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  attach(std::move(component));
  return ref;
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  Runtime::current().registerComponent(c);
  if (isLive()) {
    c.awoken_ = true;
    GuardComponentCallback(c, "Awake", [&c] { c.Awake(); });
    if (c.enabled_ && !c.destroyed_ && isLive()) {
      c.onEnableCalled_ = true;
      GuardComponentCallback(c, "OnEnable", [&c] { c.OnEnable(); });
    }
  }
}

void GameObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_.children_) child->gameObject().setSceneRecursive(scene);
}

void GameObject::onHierarchyActiveChanged(bool wasLive) {
  const Transform* parent = transform_.parent_;
  const bool parentLive = parent ? parent->gameObject().isLive() : (scene_ && scene_->isLoaded());
  // Only this subtree's liveness can have changed; the parent's is the same before and after.
  const bool isNowLive = parentLive && activeSelf_;
  if (wasLive == isNowLive) return;
  if (isNowLive) {
    enableComponents();
  } else {
    disableComponents();
  }
  for (size_t i = 0; i < transform_.children_.size(); ++i) {
    GameObject& child = transform_.children_[i]->gameObject();
    child.propagateLiveness(wasLive, isNowLive);
  }
}

void GameObject::propagateLiveness(bool parentWasLive, bool parentIsLive) {
  const bool was = parentWasLive && activeSelf_;
  const bool now = parentIsLive && activeSelf_;
  if (was == now) return;
  if (now) {
    enableComponents();
  } else {
    disableComponents();
  }
  for (size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->gameObject().propagateLiveness(was, now);
}

void GameObject::enableComponents() {
  // Index loop: a callback may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    if (!c.awoken_) {
      c.awoken_ = true;
      GuardComponentCallback(c, "Awake", [&c] { c.Awake(); });
    }
    if (!isLive()) return;  // Awake deactivated the object
    if (c.enabled_ && !c.onEnableCalled_ && !c.destroyed_) {
      c.onEnableCalled_ = true;
      GuardComponentCallback(c, "OnEnable", [&c] { c.OnEnable(); });
    }
  }
}

void GameObject::disableComponents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.onEnableCalled_) {
      c.onEnableCalled_ = false;
      GuardComponentCallback(c, "OnDisable", [&c] { c.OnDisable(); });
    }
  }
}

}  // namespace engine
