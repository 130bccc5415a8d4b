/*
 * Binds the scene's services, each as one cached instance. The game system and presenter are also
 * bound by their interfaces, through which the container can reach the presenter's Initialize.
 */
#include "app/GameSceneInstaller.h"

#include "app/GameScenePresenter.h"
#include "engine/di/Container.h"
#include "game/GameSystem.h"
#include "game/Stage.h"
#include "presentation/EffectSystem.h"
#include "presentation/UISystem.h"
#include "stages/StageSceneLoader.h"

void GameSceneInstaller::InstallBindings(engine::di::Container& container) {
  container.Bind<Game::EffectSystem>().AsCached();
  container.Bind<UISystem>().AsCached();
  container.Bind<StageSceneLoader<Game::Stage>>().AsCached();
  container.BindInterfacesAndSelfTo<Game::GameSystem>().AsCached();
  container.BindInterfacesAndSelfTo<Game::GameScenePresenter>().AsCached();
}
