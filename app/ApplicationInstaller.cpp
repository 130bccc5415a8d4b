#include "app/ApplicationInstaller.h"

#include "app/ServiceIntaller.h"
#include "engine/di/Container.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"

namespace Game {

void ApplicationInstaller::InstallBindings(engine::di::Container& container) {
  ServiceIntaller().InstallBindings(container);
  container.Bind<StageInfoRepository>().FromInstance(_stageInfoRepository).AsSingle();
  // The factory hands out the one process-wide store; the binding keeps what it got.
  container.Bind<StageProgressInfoRepository>()
      .FromMethod(
          [](engine::di::Container&) { return StageProgressInfoRepository::GetOrCreate(); })
      .AsCached();
  container.Bind<StageService>().AsSingle();
}

void ApplicationInstaller::Reflect(engine::content::Fields<ApplicationInstaller>& f) {
  f.required("_stageInfoRepository", &ApplicationInstaller::_stageInfoRepository);
}

}  // namespace Game
