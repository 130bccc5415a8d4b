#pragma once
// The game scene's own composition: the effect and UI systems, the stage scene loader, the
// game system and the presenter, one each for the scene's life. The scene's objects add
// their own bindings (camera, fade, route, drawer, train, UI elements) through their
// ObjectBindings.
#include "engine/content/Registry.h"
#include "engine/di/Installer.h"

class GameSceneInstaller final : public engine::di::MonoInstaller {
 public:
  void InstallBindings(engine::di::Container& container) override;

  static void Reflect(engine::content::Fields<GameSceneInstaller>&) {}
};
