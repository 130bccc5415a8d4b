#pragma once
// The templates that scenes build from, stored as a configuration asset: the passenger
// template every stage's stations copy ("PeopleTemplate") and the confetti of a success
// ("SuccessEffectTemplate"). Installed at application level, so the game scene and every
// stage scene (which has no link to the game scene's composition) resolve both.
#include <memory>

#include "engine/content/Asset.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/di/Installer.h"

namespace Game {

class StageTemplateInstaller final : public engine::Asset, public engine::di::Installer {
 public:
  static constexpr const char* kPeopleTemplateId = "PeopleTemplate";
  static constexpr const char* kSuccessEffectTemplateId = "SuccessEffectTemplate";

  void InstallBindings(engine::di::Container& container) override;

  static void Reflect(engine::content::Fields<StageTemplateInstaller>& f);

 private:
  std::shared_ptr<engine::Prefab> _people;
  std::shared_ptr<engine::Prefab> _successEffectTemplate;
};

}  // namespace Game
