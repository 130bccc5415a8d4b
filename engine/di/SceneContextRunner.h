#pragma once
// Runs the composition of every scene the scene manager loads, and tears it down when the
// scene unloads. One exists per engine, reached through its context; it hooks
// SceneManager::onSceneBuilt / onSceneLoaded / onSceneUnloading / onSceneUnloaded for its
// lifetime, so the scene manager must outlive it (the Engine destroys it first).
//
// On load: the scene's SceneContext component (the first found, all objects searched) or,
// when it has none, an implicit one, is built into a Context. It composes (installs and
// injects) once the scene is built, before any Awake or OnEnable of the scene's
// components, and initialises after they have woken, before any Start. A scene whose
// composition fails is unloaded again and the error is rethrown (an asynchronous load
// reports it in its operation).
// On unload: Dispose() before the scene's objects are destroyed, release after, so
// disposables still see the objects and the objects' OnDestroy still sees the services.
// A scene whose parent scene unloads first (or whose parent is the project context, when
// that is reset) is re-parented to the grandparent, with a warning, rather than left
// pointing at a container that is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine::di {

class Container;
class Context;
class SceneContext;

class SceneContextRunner {
 public:
  explicit SceneContextRunner(SceneManager& scenes);
  ~SceneContextRunner();
  SceneContextRunner(const SceneContextRunner&) = delete;
  SceneContextRunner& operator=(const SceneContextRunner&) = delete;

  // The container of a loaded scene's running context, or null.
  Container* containerOf(const Scene& scene) const;

 private:
  friend class SceneLoader;
  friend class ProjectContext;

  struct Request {
    std::string scene;
    Container* parent;  // null: the project context's
    std::function<void(Container&)> extraBindings;
    std::shared_ptr<SceneOperation> op;
    bool parentGone = false;
  };
  struct Entry {
    Scene* scene;
    Handle<SceneContext> component;
    std::unique_ptr<Context> context;
    // The components queued for injection while the scene composed, until it initialises.
    std::vector<Handle<Component>> queued;
  };

  std::shared_ptr<SceneOperation> requestLoad(const std::string& name, Container* parent,
                                              std::function<void(Container&)> extraBindings);
  void onBuilt(Scene& scene);
  void onLoaded(Scene& scene);
  void onUnloading(Scene& scene);
  void onUnloaded(Scene& scene);
  void compose(Scene& scene, Context& context, SceneContext* component, Request* request,
               std::vector<Handle<Component>>& queued);
  void abandon(Scene& scene);
  // Scenes whose context has `parent` as parent look up in its parent from now on.
  void detachChildrenOf(Container& parent, const std::string& what);
  Entry* entryOf(const Scene& scene);

  SceneManager& scenes_;
  std::vector<Request> requests_;
  std::vector<Entry> entries_;
};

}  // namespace engine::di
