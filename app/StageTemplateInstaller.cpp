/*
 * Binds two prefabs, filled in through the asset's reflected fields, as single instances. Both
 * have the type engine::Prefab, so a lookup must give the id to tell them apart.
 */
#include "app/StageTemplateInstaller.h"

#include "engine/di/Container.h"

namespace Game {

void StageTemplateInstaller::InstallBindings(engine::di::Container& container) {
  container.Bind<engine::Prefab>().FromInstance(_people).AsSingle().WithId(kPeopleTemplateId);
  container.Bind<engine::Prefab>()
      .FromInstance(_successEffectTemplate)
      .AsSingle()
      .WithId(kSuccessEffectTemplateId);
}

void StageTemplateInstaller::Reflect(engine::content::Fields<StageTemplateInstaller>& f) {
  f.required("_people", &StageTemplateInstaller::_people)
      .required("_successEffectTemplate", &StageTemplateInstaller::_successEffectTemplate);
}

}  // namespace Game
