#pragma once
// Adds a stage scene to the running game scene and hands back its root's component of type
// T; removes it again. The stage scene is composed from the application level and its own
// bindings only: it has no link to the composition of the scene that loads it.
#include <stdexcept>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/SceneLoader.h"
#include "engine/task/Awaitables.h"
#include "engine/task/Task.h"

template <class T>
class StageSceneLoader {
 public:
  void Inject(engine::di::Container& container) {
    _sceneLoader = container.Resolve<engine::di::SceneLoader>();
    _context = container.Resolve<engine::EngineContext>();
  }

  // Completes once the scene is loaded and composed; yields the T of its first root object
  // tagged `stageTag` (null when that root has no T). Fails when the scene does not load or
  // has no root with that tag.
  engine::task::Task<T*> LoadStageSceneAsync(std::string sceneName, std::string stageTag,
                                             bool useSubSceneSettings) {
    auto op = _sceneLoader->LoadSceneAsync(sceneName, engine::di::LoadSceneRelationship::None);
    co_await engine::task::Await(*_context, op);
    engine::Scene* scene = _context->scenes().sceneByName(sceneName);
    if (!scene) throw std::runtime_error("scene '" + sceneName + "' is not loaded after its load");
    if (useSubSceneSettings) ApplySubSceneFog(*scene);
    engine::GameObject* root = scene->findRootWithTag(stageTag);
    if (!root)
      throw std::runtime_error("scene '" + sceneName + "' has no root object tagged '" + stageTag + "'");
    co_return root->getComponent<T>();
  }

  // Completes once the scene is gone and the assets nobody uses any more are released.
  engine::task::Task<> UnLoadCourseSceneAsync(std::string sceneName) {
    co_await engine::task::Await(*_context, _sceneLoader->UnloadSceneAsync(sceneName));
    _context->resources().UnloadUnusedAssets();
  }

  // Makes the stage scene the active one, so its lighting and fog settings apply.
  static void ApplySubSceneFog(engine::Scene& subScene) {
    subScene.context().scenes().setActiveScene(subScene);
  }

 private:
  engine::di::SceneLoader* _sceneLoader = nullptr;
  engine::EngineContext* _context = nullptr;
};
