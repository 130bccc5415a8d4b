#pragma once
// A context: one container plus the installers that compose it.
//
// Run() happens once and is Compose() then Initialize(). Compose(): every installer
// installs, in the order added; every IInitializable binding gets its object (even when
// nobody asks for it); queued objects are injected. Initialize(): objects queued since are
// injected, then Initialize() runs on each initialisable in binding order. A scene's
// context composes before the scene's objects wake and initialises after, so a component's
// Awake and OnEnable already see what it was injected with.
// Dispose() calls Dispose() on each disposable made, in reverse binding order, once.
// Release() then destroys the container and what it owns. Destroying a context does both.
// Keeping the two steps apart lets a scene dispose while its objects still exist and
// release only after they are gone.
//
// Every context binds its own SceneLoader, so a loader resolved in a scene knows which
// context asked (the parent of the scenes it loads as children).
#include <functional>
#include <memory>
#include <vector>

#include "engine/di/Container.h"
#include "engine/di/Installer.h"

namespace engine::di {

class Context {
 public:
  explicit Context(Container* parent = nullptr);
  virtual ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Null after Release().
  Container* container() const { return container_.get(); }

  void AddInstaller(std::unique_ptr<Installer> installer);
  // An installer owned elsewhere (a MonoInstaller component); it must outlive Run().
  void AddInstaller(Installer& installer);
  void AddInstaller(std::function<void(Container&)> install);

  void Run();
  void Compose();
  void Initialize();
  void Dispose();
  void Release();

 private:
  std::unique_ptr<Container> container_;
  std::vector<std::unique_ptr<Installer>> ownedInstallers_;
  std::vector<Installer*> installers_;
  bool composed_ = false;
  bool initialized_ = false;
  bool disposed_ = false;
};

}  // namespace engine::di
