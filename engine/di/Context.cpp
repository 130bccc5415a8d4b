/*
 * Drives one container through its life: installers fill it, roots are built, queued objects are
 * injected, initialisables run, and teardown follows. Flags let each step run once; the setup
 * steps throw when called twice or out of order, while Dispose() and Release() can be repeated
 * without effect.
 */
#include "engine/di/Context.h"

#include <stdexcept>

#include <spdlog/spdlog.h>

#include "engine/core/EngineContext.h"
#include "engine/di/SceneLoader.h"

namespace engine::di {

Context::Context(Container* parent) : container_(std::make_unique<Container>(parent)) {
  container_->Bind<SceneLoader>()
      .FromMethod([](Container& c) {
        // Runs on the first request for a loader; the engine pointer is null when no EngineContext
        // is bound here or in a parent.
        return std::make_shared<SceneLoader>(c.TryResolve<EngineContext>(), &c);
      })
      .AsCached();
}

Context::~Context() {
  Dispose();
  Release();
}

void Context::AddInstaller(std::unique_ptr<Installer> installer) {
  if (!installer) return;
  installers_.push_back(installer.get());
  ownedInstallers_.push_back(std::move(installer));
}

void Context::AddInstaller(Installer& installer) { installers_.push_back(&installer); }

void Context::AddInstaller(std::function<void(Container&)> install) {
  AddInstaller(std::make_unique<FunctionInstaller>(std::move(install)));
}

void Context::Run() {
  Compose();
  Initialize();
}

void Context::Compose() {
  if (composed_) throw std::logic_error("a context runs only once");
  if (!container_) throw std::logic_error("a released context cannot run");
  // Set before the installers run, so a composition that throws midway cannot be tried again.
  composed_ = true;
  Container& c = *container_;
  for (Installer* installer : installers_) installer->InstallBindings(c);
  c.ResolveRoots();
  c.FlushInjectQueue();
}

void Context::Initialize() {
  if (!composed_ || initialized_ || !container_)
    throw std::logic_error("a context initialises once, after it has composed");
  initialized_ = true;
  Container& c = *container_;
  c.FlushInjectQueue();
  // The list is a snapshot: objects first made during an Initialize() call are not added to it.
  for (IInitializable* initializable : c.CreatedInstances<IInitializable>())
    initializable->Initialize();
}

void Context::Dispose() {
  if (disposed_ || !container_) return;
  disposed_ = true;
  std::vector<IDisposable*> disposables = container_->CreatedInstances<IDisposable>();
  for (auto it = disposables.rbegin(); it != disposables.rend(); ++it) {
    // One failing Dispose must not keep the others from releasing their resources.
    try {
      (*it)->Dispose();
    } catch (const std::exception& e) {
      spdlog::error("Dispose() of '{}' failed: {}", TypeNames::Of(**it), e.what());
    }
  }
}

void Context::Release() {
  Dispose();
  // Goes before the installers, so the objects it owns are destroyed while the owned installers
  // still exist.
  container_.reset();
  installers_.clear();
  ownedInstallers_.clear();
}

}  // namespace engine::di
