#include "app/ServiceIntaller.h"

#include "Managers/AdManager/AdManager.h"
#include "Managers/AnalyticsManager/AnalyticsManager.h"
#include "engine/di/Container.h"
#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "services/HapticFeedbackService.h"

void ServiceIntaller::InstallBindings(engine::di::Container& container) {
  // A manager that was never started binds as null, which the container refuses with the
  // contract's name: start-up stops there rather than later on a null call.
  container.Bind<Velunor::AdManager>().FromInstance(Velunor::AdManager::Instance()).AsSingle();
  container.BindInterfacesAndSelfTo<AdService>().AsSingle();
  container.Bind<Velunor::AnalyticsManager>()
      .FromInstance(Velunor::AnalyticsManager::Instance())
      .AsSingle();
  container.Bind<AnalyticsService>().AsSingle();
  container.Bind<HapticFeedbackService>().AsSingle();
}
