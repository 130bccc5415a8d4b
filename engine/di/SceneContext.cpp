/*
 * Keeps the MonoInstaller references as handles and hands them out again as plain pointers, beside
 * access to the container of the running context.
 */
#include "engine/di/SceneContext.h"

#include "engine/di/Context.h"
#include "engine/di/Installer.h"

namespace engine::di {

void SceneContext::setMonoInstallers(const std::vector<MonoInstaller*>& installers) {
  monoInstallers_.assign(installers.begin(), installers.end());
}

std::vector<MonoInstaller*> SceneContext::monoInstallers() const {
  std::vector<MonoInstaller*> out;
  // A null entry stays in its place, so positions still match the configured list.
  for (const auto& h : monoInstallers_) out.push_back(h.get());
  return out;
}

Container* SceneContext::container() const { return context_ ? context_->container() : nullptr; }

}  // namespace engine::di
