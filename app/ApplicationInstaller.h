#pragma once
// The application-level composition, made once per process: the game services (through
// ServiceIntaller, first), the stage catalogue, the progress store and the stage service.
// A component of the project context object, so its catalogue is configured in content.
#include <memory>

#include "engine/content/Registry.h"
#include "engine/di/Installer.h"
#include "stages/StageInfoRepository.h"

namespace Game {

class ApplicationInstaller final : public engine::di::MonoInstaller {
 public:
  void InstallBindings(engine::di::Container& container) override;

  static void Reflect(engine::content::Fields<ApplicationInstaller>& f);

 private:
  std::shared_ptr<StageInfoRepository> _stageInfoRepository;
};

}  // namespace Game
