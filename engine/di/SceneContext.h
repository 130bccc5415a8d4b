#pragma once
// The composition settings of one scene: installers by name (looked up in the
// InstallerRegistry) and MonoInstaller components referenced directly. When the scene
// loads, the SceneContextRunner builds a Context from these: extra bindings of the loader,
// named installers in order, then the MonoInstallers in order, then the scene's
// ObjectBindings; every Injectable component of the scene is injected (all objects,
// inactive ones too, parents before children, roots in load order) before any of them
// wakes; the initialisables run once they have woken. The parent is the loading context's
// container (LoadSceneRelationship::Child), or else the project context's.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::di {

class Container;
class Context;
class MonoInstaller;

class SceneContext : public Component {
 public:
  void setInstallerNames(std::vector<std::string> names) { installerNames_ = std::move(names); }
  const std::vector<std::string>& installerNames() const { return installerNames_; }
  void setMonoInstallers(const std::vector<MonoInstaller*>& installers);
  std::vector<MonoInstaller*> monoInstallers() const;

  // The running composition: null before the scene has loaded and after it unloads.
  Context* context() const { return context_; }
  Container* container() const;

 private:
  friend class SceneContextRunner;

  std::vector<std::string> installerNames_;
  std::vector<Handle<MonoInstaller>> monoInstallers_;
  Context* context_ = nullptr;
};

}  // namespace engine::di
