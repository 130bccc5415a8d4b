#include "app/ApplicationInstaller.h"

#include "app/ServiceIntaller.h"
#include "engine/di/Container.h"
#include "stages/StageProgressInfoRepository.h"
#include "stages/StageService.h"

namespace Game {

void ApplicationInstaller::InstallBindings(engine::di::Container& container) {
  ServiceIntaller().InstallBindings(container);
  container.Bind<StageInfoRepository>().FromInstance(_stageInfoRepository).AsSingle();
  // No scope: the factory keeps the one process-wide store itself.
  container.Bind<StageProgressInfoRepository>().FromMethod(
      [](engine::di::Container&) { return StageProgressInfoRepository::GetOrCreate(); });
  container.Bind<StageService>().AsSingle();
}

void ApplicationInstaller::Reflect(engine::content::Fields<ApplicationInstaller>& f) {
  f.required("_stageInfoRepository", &ApplicationInstaller::_stageInfoRepository);
}

}  // namespace Game
