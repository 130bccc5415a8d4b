#pragma once
// The game services over the kit, at application level: the kit's running ad and analytics
// managers (made by the load-time initialiser) and the three services the game calls.
// Installed only by Game::ApplicationInstaller, into the same container.
#include "engine/di/Installer.h"

class ServiceIntaller final : public engine::di::Installer {
 public:
  void InstallBindings(engine::di::Container& container) override;
};
