#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

EngineContext& GameObject::context() const { return runtime_->context(); }

GameObject& GameObject::Create(EngineContext& engine, std::string name) {
  return CreateRoot(engine.runtime(), std::move(name), nullptr);
}

GameObject& GameObject::Create(std::string name, Scene* scene) {
  if (!scene) throw std::invalid_argument("GameObject::Create('" + name + "'): no scene given");
  return CreateRoot(scene->context().runtime(), std::move(name), scene);
}

GameObject& GameObject::CreateRoot(Runtime& rt, std::string name, Scene* scene) {
  GameObject& go = rt.adoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  if (scene && scene->unloading_) {
    // Its roots are about to be freed with it: one more would be left pointing at nothing.
    Scene* active = rt.scenes().activeScene();
    spdlog::error("'{}' not created in scene '{}', which is unloading; it goes to {}", go.name_,
                  scene->name(), active ? "scene '" + active->name() + "'" : "no scene");
    scene = active;
  }
  if (!scene) scene = rt.scenes().activeScene();
  if (scene) {
    go.scene_ = scene;
    scene->addRoot(go);
  }
  return go;
}

GameObject& GameObject::Create(std::string name, Transform& parent) {
  Runtime& rt = *parent.gameObject().runtime_;
  GameObject& go = rt.adoptObject(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  go.transform_.parent_ = &parent;
  parent.children_.push_back(&go.transform_);
  go.scene_ = parent.gameObject().scene();
  return go;
}

void GameObject::Destroy(GameObject* object, double delay) {
  if (!object) return;
  object->runtime_->queueDestroy(object, nullptr, delay);
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
  SceneManager& scenes = object.runtime_->scenes();
  scenes.moveToScene(object, scenes.persistentScene());
}

void GameObject::DestroyImmediate(GameObject* object) {
  // Already on its way out: reached again from its own callbacks, the outer call finishes.
  if (!object || object->destroying_) return;
  object->destroying_ = true;
  Runtime& rt = *object->runtime_;
  // Children go first, so a parent's OnDestroy never sees half-destroyed descendants.
  object->destroyChildren();
  if (object->isLive()) object->disableComponents();
  // Index loop: an OnDestroy may add components, reallocating the list. Those are never
  // woken (see attach), so they get no OnDestroy and only end here.
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component& c = *object->components_[i];
    if (c.awoken_ && !c.destroyed_) GuardComponentCallback(c, "OnDestroy", [&c] { c.OnDestroy(); });
    object->endComponent(c);
  }
  // Children made under the object by those callbacks must not outlive their parent.
  object->destroyChildren();
  if (object->transform_.parent_) {
    object->transform_.detachFromParent();
  } else if (object->scene_) {
    object->scene_->removeRoot(*object);
  }
  for (auto& c : object->components_) rt.unregisterComponent(*c);
  rt.releaseObject(*object);
}

void GameObject::destroyChildren() {
  auto& children = transform_.children_;
  for (;;) {
    // Last first. A child already being destroyed (its own callbacks led here) is left to
    // the call destroying it, only cut loose so that it never reaches back to this object.
    auto it = std::find_if(children.rbegin(), children.rend(),
                           [](const Transform* t) { return !t->gameObject().destroying_; });
    if (it == children.rend()) break;
    DestroyImmediate(&(*it)->gameObject());
  }
  while (!children.empty()) children.back()->detachFromParent();
}

bool GameObject::atComponentEnd(const Component& component, std::function<void()> action) {
  if (component.destroyed_) return false;
  endActions_.push_back({&component, std::move(action)});
  return true;
}

void GameObject::endComponent(Component& c) {
  c.destroyed_ = true;
  if (endActions_.empty()) return;
  // Taken out before running: an action may add end actions or components of its own.
  std::vector<std::function<void()>> due;
  std::erase_if(endActions_, [&](EndAction& a) {
    if (a.component != &c) return false;
    due.push_back(std::move(a.action));
    return true;
  });
  for (auto& action : due)
    if (action) action();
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
  runtime_->registerComponent(c);
  if (isLive() && !destroying_) {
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
  if (destroying_) return;  // reactivated by its own OnDisable: it is going all the same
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
