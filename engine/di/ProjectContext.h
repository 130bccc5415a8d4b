#pragma once
// The application-level context: made once per process from a list of installers, when the
// program says so (Start), and the default parent of every scene's context. Reset() tears
// it down (Dispose, then release); programs call it at shutdown after the scenes are gone,
// tests between cases.
#include <memory>
#include <vector>

#include "engine/di/Context.h"

namespace engine::di {

class SceneContextRunner;

class ProjectContext final : public Context {
 public:
  // Installs and runs the project context. Throws std::logic_error when one is running,
  // and whatever the composition throws (leaving no project context behind).
  static ProjectContext& Start(std::vector<std::unique_ptr<Installer>> installers);
  // Null before Start and after Reset.
  static ProjectContext* Instance();
  static Container* InstanceContainer();
  static void Reset();

  // The runners whose scenes may sit under the project context: each is told of a reset, so
  // those scenes look up past it. A runner watches for its whole lifetime.
  static void WatchResets(SceneContextRunner& runner);
  static void UnwatchResets(SceneContextRunner& runner);

 private:
  ProjectContext() = default;
};

}  // namespace engine::di
