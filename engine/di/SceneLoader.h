#pragma once
// Loads scenes additively so that each loaded scene's context runs (through its engine's
// SceneContextRunner). Every context binds its own loader, so a loader knows the context
// that asks and, through the engine context bound there, the engine it loads into:
//   LoadSceneRelationship::None   the new scene's context has the project context as parent
//                                 and sees nothing of the scene that asked
//   LoadSceneRelationship::Child  the asking context's container is the parent
// `extraBindings` install into the new scene's container before its own installers.
// The returned operation is the engine's; it is done on a later frame, with `error` set
// when the scene or its composition failed.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace engine {
class EngineContext;
}

namespace engine::di {

class Container;

enum class LoadSceneRelationship { None, Child };

class SceneLoader {
 public:
  // `engine`: where the scenes load (null for a context bound to no engine: every load then
  // fails). `asking`: the container of the context this loader belongs to (may be null:
  // then only None is possible).
  explicit SceneLoader(EngineContext* engine, Container* asking = nullptr)
      : engine_(engine), asking_(asking) {}

  std::shared_ptr<SceneOperation> LoadSceneAsync(
      const std::string& name, LoadSceneRelationship relationship = LoadSceneRelationship::None,
      std::function<void(Container&)> extraBindings = {});
  // Unloads the scene; its context is disposed before its objects are destroyed and
  // released after.
  std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);

 private:
  EngineContext* engine_;
  Container* asking_;
};

}  // namespace engine::di
