/*
 * Keeps one Context per composed scene, from the built hook to the unloaded hook of the scene
 * manager. requestLoad leaves a Request that onBuilt picks up by scene name for its parent and
 * extra bindings; onBuilt then adds an Entry and composes it. onLoaded finishes injection and
 * initialises, onUnloading moves child scenes off the container and disposes, and onUnloaded drops
 * the Entry. The hooks share entries_, found by scene address, and a failure in onBuilt or
 * onLoaded goes through abandon before the error leaves.
 */
#include "engine/di/SceneContextRunner.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Context.h"
#include "engine/di/Installer.h"
#include "engine/di/Interfaces.h"
#include "engine/di/ObjectBinding.h"
#include "engine/di/ProjectContext.h"
#include "engine/di/SceneContext.h"

namespace engine::di {
namespace {

// Every object of the scene, inactive ones too: roots in load order, each subtree parents
// before children.
template <class F>
void ForEachObject(GameObject& object, F& visit) {
  visit(object);
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) ForEachObject(child->gameObject(), visit);
}
template <class F>
void ForEachObject(const Scene& scene, F visit) {
  const std::vector<GameObject*> roots = scene.rootObjects();
  for (GameObject* root : roots) ForEachObject(*root, visit);
}

// Picks the first component in walk order, so a root that loads earlier wins over a deeper object
// of a later root. Null means the scene composes without installers of its own.
SceneContext* FindSceneContext(const Scene& scene) {
  std::vector<SceneContext*> found;
  ForEachObject(scene, [&](GameObject& object) {
    for (SceneContext* c : object.getComponents<SceneContext>()) found.push_back(c);
  });
  if (found.size() > 1)
    spdlog::warn("scene '{}' has {} SceneContext components; only the one on '{}' runs",
                 scene.name(), found.size(), found.front()->gameObject().path());
  return found.empty() ? nullptr : found.front();
}

void InstallSceneObjects(const Scene& scene, Container& container,
                         std::vector<Handle<Component>>& queued) {
  // Two walks on purpose: every ObjectBinding has installed before the first Injectable is queued,
  // so a component near the root does not come ahead of a binding further down.
  ForEachObject(scene, [&](GameObject& object) {
    for (ObjectBinding* binding : object.getComponents<ObjectBinding>())
      binding->Install(container);
  });
  ForEachObject(scene, [&](GameObject& object) {
    for (Injectable* injectable : object.getComponents<Injectable>()) {
      // Injectable is cast across to Component because the handles refer to components;
      // QueueLateArrivals compares against these handles later.
      queued.emplace_back(dynamic_cast<Component*>(injectable));
      container.QueueForInject(*injectable);
    }
  });
}

// Injectable components made while the scene woke (an Awake that instantiates) are
// injected before the scene's initialisables run, as the ones it was built with were.
void QueueLateArrivals(const Scene& scene, Container& container,
                       const std::vector<Handle<Component>>& queued) {
  ForEachObject(scene, [&](GameObject& object) {
    for (Injectable* injectable : object.getComponents<Injectable>()) {
      const Handle<Component> handle(dynamic_cast<Component*>(injectable));
      // With A and B queued while composing and C instantiated by an Awake, the walk meets all
      // three and queues only C. Without this test A and B would be queued a second time.
      if (std::find(queued.begin(), queued.end(), handle) == queued.end())
        container.QueueForInject(*injectable);
    }
  });
}

}  // namespace

SceneContextRunner::SceneContextRunner(SceneManager& scenes) : scenes_(scenes) {
  if (scenes_.onSceneBuilt || scenes_.onSceneLoaded || scenes_.onSceneUnloading ||
      scenes_.onSceneUnloaded)
    spdlog::warn("SceneContextRunner replaces scene hooks that were already set");
  ProjectContext::WatchResets(*this);
  // The hooks capture this, which is why the destructor has to clear them.
  scenes_.onSceneBuilt = [this](Scene& scene) { onBuilt(scene); };
  scenes_.onSceneLoaded = [this](Scene& scene) { onLoaded(scene); };
  scenes_.onSceneUnloading = [this](Scene& scene) { onUnloading(scene); };
  scenes_.onSceneUnloaded = [this](Scene& scene) { onUnloaded(scene); };
}

SceneContextRunner::~SceneContextRunner() {
  // Scenes still loaded keep their objects but lose their composition; children first.
  while (!entries_.empty()) {
    // Moved out and popped before the context is destroyed, so code that runs during its
    // destruction no longer finds this scene in entries_. Taking from the back releases later
    // scenes before earlier ones.
    Entry entry = std::move(entries_.back());
    entries_.pop_back();
    if (SceneContext* component = entry.component.get()) component->context_ = nullptr;
    entry.context.reset();
  }
  ProjectContext::UnwatchResets(*this);
  scenes_.onSceneBuilt = nullptr;
  scenes_.onSceneLoaded = nullptr;
  scenes_.onSceneUnloading = nullptr;
  scenes_.onSceneUnloaded = nullptr;
}

SceneContextRunner::Entry* SceneContextRunner::entryOf(const Scene& scene) {
  for (Entry& e : entries_)
    if (e.scene == &scene) return &e;
  return nullptr;
}

// Answers from the moment onBuilt adds the entry until onUnloaded removes it, so also while the
// scene composes and while its objects are destroyed.
Container* SceneContextRunner::containerOf(const Scene& scene) const {
  for (const Entry& e : entries_)
    if (e.scene == &scene) return e.context->container();
  return nullptr;
}

std::shared_ptr<SceneOperation> SceneContextRunner::requestLoad(
    const std::string& name, Container* parent, std::function<void(Container&)> extraBindings) {
  std::shared_ptr<SceneOperation> op = scenes_.loadSceneAsync(name);
  // The request must be stored before the scene is built, or onBuilt would not find its parent and
  // bindings. The operation is kept so that a finished request can be recognised and dropped.
  requests_.push_back({name, parent, std::move(extraBindings), op});
  return op;
}

void SceneContextRunner::onBuilt(Scene& scene) {
  // Requests whose load failed never reach this hook; their operation is done already.
  requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                 [](const Request& r) { return r.op->done; }),
                  requests_.end());
  // Loads run in request order, so the first request for this name is this load's.
  std::optional<Request> request;
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [&](const Request& r) { return r.scene == scene.name(); });
  if (it != requests_.end()) {
    // Moved out of the list because compose works on a pointer to it, and a load requested while
    // composing may move the elements of requests_.
    request = std::move(*it);
    requests_.erase(it);
  }

  SceneContext* component = FindSceneContext(scene);
  Container* parent = ProjectContext::InstanceContainer();
  if (request && request->parent) {
    if (request->parentGone) {
      // The message is made first, since abandon may destroy the scene whose name it uses. No
      // entry exists yet, so the unload hooks find nothing to dispose.
      const std::string message = fmt::format(
          "scene '{}' was to load as a child of a scene that has unloaded since", scene.name());
      abandon(scene);
      throw BindingError(message);
    }
    parent = request->parent;
  }

  // Added before composing, so that abandon can find the context and dispose it if an installer
  // throws.
  entries_.push_back({&scene, component, std::make_unique<Context>(parent), {}});
  // The Context lives behind a unique_ptr, so this reference holds even if entries_ grows during
  // composition. A reference to the Entry itself would not, hence the local queued list.
  Context& context = *entries_.back().context;
  // What the scene's plain objects (systems, presenters) reach the engine's facilities by.
  context.container()->Bind<EngineContext>().FromInstance(&scene.context()).AsSingle();
  if (component) component->context_ = &context;
  std::vector<Handle<Component>> queued;
  try {
    compose(scene, context, component, request ? &*request : nullptr, queued);
  } catch (...) {
    abandon(scene);
    throw;
  }
  // Looked up again: composing may have added entries.
  if (Entry* entry = entryOf(scene)) entry->queued = std::move(queued);
}

// Late components are queued before Initialize(). The handle list has served its purpose by then
// and is cleared.
void SceneContextRunner::onLoaded(Scene& scene) {
  Entry* entry = entryOf(scene);
  if (!entry || !entry->context->container()) return;
  try {
    QueueLateArrivals(scene, *entry->context->container(), entry->queued);
    entry->queued.clear();
    entry->context->Initialize();
  } catch (...) {
    abandon(scene);
    throw;
  }
}

void SceneContextRunner::compose(Scene& scene, Context& context, SceneContext* component,
                                 Request* request, std::vector<Handle<Component>>& queued) {
  // Installers are added in the order they must take effect: extra bindings, named installers,
  // MonoInstallers, scene objects. An unknown name or a dead reference throws before Compose() is
  // reached.
  if (request && request->extraBindings) context.AddInstaller(std::move(request->extraBindings));
  if (component) {
    const std::string where = fmt::format("scene '{}', object '{}', SceneContext", scene.name(),
                                          component->gameObject().path());
    for (const std::string& name : component->installerNames()) {
      if (!InstallerRegistry::Contains(name))
        throw BindingError(
            fmt::format("{}: field 'installers': unknown installer '{}'", where, name));
      context.AddInstaller(InstallerRegistry::Create(name));
    }
    const std::vector<MonoInstaller*> monos = component->monoInstallers();
    for (size_t i = 0; i < monos.size(); ++i) {
      // The index in the message counts from zero: a dead second entry is reported as [1].
      if (!monos[i])
        throw BindingError(
            fmt::format("{}: field 'monoInstallers' [{}] names no live component", where, i));
      context.AddInstaller(*monos[i]);
    }
  }
  // It captures queued, a local of onBuilt, by reference, so it must run before onBuilt returns.
  context.AddInstaller([&scene, &queued](Container& c) { InstallSceneObjects(scene, c, queued); });
  context.Compose();
}

void SceneContextRunner::abandon(Scene& scene) {
  // A scene that cannot be composed must not start with half-injected components.
  if (scenes_.sceneByName(scene.name()) == &scene) {
    // Reached only when the manager's scene of this name is this very object; another scene with
    // the same name must not be unloaded in its place.
    scenes_.unloadScene(scene.name());  // the unload hooks dispose and release
    return;
  }
  // The manager does not list this scene, so the unload order is followed by hand: dispose,
  // destroy the objects, release the context.
  onUnloading(scene);
  while (!scene.rootObjects().empty()) GameObject::DestroyImmediate(scene.rootObjects().back());
  onUnloaded(scene);
}

void SceneContextRunner::onUnloading(Scene& scene) {
  Entry* entry = entryOf(scene);
  if (!entry || !entry->context->container()) return;
  // Children are moved off before Dispose(), so none still looks up in a container being taken
  // down. The entry itself stays for the objects' OnDestroy.
  detachChildrenOf(*entry->context->container(), fmt::format("scene '{}'", scene.name()));
  entry->context->Dispose();
}

void SceneContextRunner::detachChildrenOf(Container& parent, const std::string& what) {
  for (Entry& other : entries_) {
    Container* c = other.context->container();
    if (!c || c->parent_ != &parent) continue;
    spdlog::warn("{} goes before its child scene '{}', whose context now looks up {}", what,
                 other.scene->name(),
                 parent.parent_ ? "in the grandparent's instead" : "only in itself");
    // With A the parent of B and B the parent of C, unloading B makes C look up in A. If B has no
    // parent, C is left with null and finds only its own bindings.
    c->parent_ = parent.parent_;
  }
  // Waiting loads are only marked: onBuilt checks the mark before it uses the pointer, and fails
  // the load. Requests with a null parent never match here.
  for (Request& r : requests_)
    if (r.parent == &parent) r.parentGone = true;
}

void SceneContextRunner::onUnloaded(Scene& scene) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.scene == &scene; });
  if (it == entries_.end()) return;
  // Taken out of entries_ before the context is released, and the component's pointer is cleared
  // first so that context() does not dangle. The component may already be gone, in which case the
  // handle gives null.
  Entry entry = std::move(*it);
  entries_.erase(it);
  if (SceneContext* component = entry.component.get()) component->context_ = nullptr;
  entry.context.reset();
}

}  // namespace engine::di
