/*
 * Checks that a load or unload can be carried out, then passes it on: loads to the runner, which
 * remembers parent and bindings, unloads straight to the scene manager.
 */
#include "engine/di/SceneLoader.h"

#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "engine/di/SceneContextRunner.h"

namespace engine::di {

// Misuse throws at once, before anything is requested.
std::shared_ptr<SceneOperation> SceneLoader::LoadSceneAsync(
    const std::string& name, LoadSceneRelationship relationship,
    std::function<void(Container&)> extraBindings) {
  if (!engine_ || !engine_->hasSceneContexts())
    throw std::logic_error("SceneLoader: no engine with a SceneContextRunner is bound, so scene '" +
                           name + "' would load without its context");
  SceneContextRunner* runner = &engine_->sceneContexts();
  if (relationship == LoadSceneRelationship::Child && !asking_)
    throw std::logic_error("SceneLoader: scene '" + name +
                           "' cannot load as a child: this loader belongs to no context");
  // A null parent is resolved when the scene is built, not now, so it gets the project container
  // current at that time.
  return runner->requestLoad(name, relationship == LoadSceneRelationship::Child ? asking_ : nullptr,
                             std::move(extraBindings));
}

// Needs no runner check, as it uses only the engine's scene manager.
std::shared_ptr<SceneOperation> SceneLoader::UnloadSceneAsync(const std::string& name) {
  if (!engine_)
    throw std::logic_error("SceneLoader: no engine is bound to unload scene '" + name + "' from");
  return engine_->scenes().unloadSceneAsync(name);
}

}  // namespace engine::di
