/*
 * Holds the single application-level context and the scene runners to tell before it goes away.
 * Start() fills the slot and runs the context; Reset() empties the slot, has the runners detach
 * their scenes, then destroys the context.
 */
#include "engine/di/ProjectContext.h"

#include <algorithm>
#include <stdexcept>

#include "engine/di/SceneContextRunner.h"

namespace engine::di {
namespace {
std::unique_ptr<ProjectContext>& Current() {
  static std::unique_ptr<ProjectContext> current;
  return current;
}
std::vector<SceneContextRunner*>& Watchers() {
  static std::vector<SceneContextRunner*> watchers;
  return watchers;
}
}  // namespace

ProjectContext& ProjectContext::Start(std::vector<std::unique_ptr<Installer>> installers) {
  std::unique_ptr<ProjectContext>& current = Current();
  if (current) throw std::logic_error("the project context is already running");
  // Stored before Run(), so installers can already reach it through Instance() and a nested
  // Start() throws.
  current.reset(new ProjectContext());
  for (auto& installer : installers) current->AddInstaller(std::move(installer));
  try {
    current->Run();
  } catch (...) {
    current.reset();
    throw;
  }
  return *current;
}

ProjectContext* ProjectContext::Instance() { return Current().get(); }

Container* ProjectContext::InstanceContainer() {
  return Current() ? Current()->container() : nullptr;
}

void ProjectContext::Reset() {
  // Moved out first, so code that runs while it tears down sees no project context.
  std::unique_ptr<ProjectContext> gone = std::move(Current());
  if (!gone) return;
  if (!gone->container()) return;
  // Loops over a copy, so a runner may register or unregister meanwhile. The context itself is
  // destroyed when `gone` leaves scope, after each runner has been told.
  for (SceneContextRunner* runner : std::vector<SceneContextRunner*>(Watchers()))
    runner->detachChildrenOf(*gone->container(), "the project context");
}

void ProjectContext::WatchResets(SceneContextRunner& runner) { Watchers().push_back(&runner); }

void ProjectContext::UnwatchResets(SceneContextRunner& runner) {
  auto& watchers = Watchers();
  watchers.erase(std::remove(watchers.begin(), watchers.end(), &runner), watchers.end());
}

}  // namespace engine::di
