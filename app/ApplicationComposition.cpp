/*
 * Builds the application level in a fixed order: kit objects, initialisers, the project object
 * from its prefab, then the dependency container. The project object is remembered in a global
 * handle so that StopApplication can destroy it. A failure to compose destroys the object and lets
 * the exception go on to the caller.
 */
#include "app/ApplicationComposition.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "Managers/Core/ManagersBehaviour.h"
#include "Managers/GDPRConsentManager/GDPRConsentManager.h"
#include "app/ApplicationInitializer.h"
#include "app/ApplicationInstaller.h"
#include "app/Constants/ResourcesConstant.h"
#include "app/StageTemplateInstaller.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/ProjectContext.h"

namespace railsketch {
namespace {

// Holds on to an installer that lives elsewhere (a component, an asset) for the project
// context, which takes its installers as owned objects.
class ForwardingInstaller final : public engine::di::Installer {
 public:
  // The target is held by plain reference, so something must own it for as long as this installer
  // is used: keepAlive where ownership is shared, or an outside owner when keepAlive is null.
  ForwardingInstaller(engine::di::Installer& target, std::shared_ptr<void> keepAlive)
      : target_(target), keepAlive_(std::move(keepAlive)) {}
  void InstallBindings(engine::di::Container& container) override {
    target_.InstallBindings(container);
  }

 private:
  engine::di::Installer& target_;
  std::shared_ptr<void> keepAlive_;
};

engine::Handle<engine::GameObject> g_projectObject;

}  // namespace

void StartApplication(engine::EngineContext& engine) {
  // The kit's hidden objects, and whatever its managers reach of the engine, live in this one.
  Velunor::ManagersBehaviour::AttachTo(engine);
  Game::ApplicationInitializer::Initialize(engine);
  Velunor::GDPRConsentManager::Initialize();

  auto prefab = engine.resources().Load<engine::Prefab>("ProjectContext");
  engine::GameObject& object =
      prefab->Instantiate(nullptr, &engine.scenes().persistentScene());
  g_projectObject = engine::Handle<engine::GameObject>(&object);
  auto* application = object.getComponent<Game::ApplicationInstaller>();
  if (application == nullptr) {
    // Destroyed before the throw so that a prefab without the component leaves no object behind.
    engine::GameObject::DestroyImmediate(&object);
    throw std::runtime_error(prefab->file() + ": the object has no ApplicationInstaller");
  }
  auto templates = engine.resources().Load<Game::StageTemplateInstaller>(
      std::string(ResourcesConstant::StageTemplateInstaller));

  std::vector<std::unique_ptr<engine::di::Installer>> installers;
  // What the application level's plain objects reach the engine's facilities by.
  installers.push_back(
      std::make_unique<engine::di::FunctionInstaller>([&engine](engine::di::Container& c) {
        // The container receives the address of the caller's engine, so the engine must outlive
        // the context. ApplicationInstaller's progress store resolves this binding.
        c.Bind<engine::EngineContext>().FromInstance(&engine).AsSingle();
      }));
  // No keepAlive is needed here because the component belongs to the project object.
  installers.push_back(std::make_unique<ForwardingInstaller>(*application, nullptr));
  // The shared pointer is passed twice, once as target and once as owner, so the asset survives
  // the end of this function.
  installers.push_back(std::make_unique<ForwardingInstaller>(*templates, templates));
  try {
    engine::di::ProjectContext::Start(std::move(installers));
  } catch (...) {
    engine::GameObject::DestroyImmediate(&object);
    g_projectObject = {};
    throw;
  }
}

void StopApplication() {
  // The context goes first, since one of its installers refers to a component of the object
  // destroyed next.
  engine::di::ProjectContext::Reset();
  if (engine::GameObject* object = g_projectObject.get()) engine::GameObject::DestroyImmediate(object);
  g_projectObject = {};
}

}  // namespace railsketch
