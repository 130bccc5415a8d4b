#include "engine/di/SceneLoader.h"

#include <stdexcept>

#include "engine/di/SceneContextRunner.h"

namespace engine::di {

std::shared_ptr<SceneOperation> SceneLoader::LoadSceneAsync(
    const std::string& name, LoadSceneRelationship relationship,
    std::function<void(Container&)> extraBindings) {
  SceneContextRunner* runner = SceneContextRunner::current();
  if (!runner)
    throw std::logic_error("SceneLoader: no SceneContextRunner exists, so scene '" + name +
                           "' would load without its context");
  if (relationship == LoadSceneRelationship::Child && !asking_)
    throw std::logic_error("SceneLoader: scene '" + name +
                           "' cannot load as a child: this loader belongs to no context");
  return runner->requestLoad(name, relationship == LoadSceneRelationship::Child ? asking_ : nullptr,
                             std::move(extraBindings));
}

std::shared_ptr<SceneOperation> SceneLoader::UnloadSceneAsync(const std::string& name) {
  return SceneManager::current().unloadSceneAsync(name);
}

}  // namespace engine::di
