/*
 * Registers the application's services in the container it is given. The catalogue is an object
 * already loaded from content, while the progress store is produced by a factory when it is
 * resolved.
 */
#include "app/ApplicationInstaller.h"

#include "app/ServiceIntaller.h"
#include "engine/core/EngineContext.h"
#include "engine/di/Container.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"

namespace Game {

void ApplicationInstaller::InstallBindings(engine::di::Container& container) {
  ServiceIntaller().InstallBindings(container);
  container.Bind<StageInfoRepository>().FromInstance(_stageInfoRepository).AsSingle();
  // The factory hands out the records of the engine's store; the binding keeps what it got.
  container.Bind<StageProgressInfoRepository>()
      .FromMethod([](engine::di::Container& c) {
        // The engine context is looked up when this factory runs, not during installation, so its
        // binding must be present by then.
        return StageProgressInfoRepository::GetOrCreate(
            c.Resolve<engine::EngineContext>()->preferences());
      })
      .AsCached();
  container.Bind<StageService>().AsSingle();
}

void ApplicationInstaller::Reflect(engine::content::Fields<ApplicationInstaller>& f) {
  f.required("_stageInfoRepository", &ApplicationInstaller::_stageInfoRepository);
}

}  // namespace Game
