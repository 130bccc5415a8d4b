#pragma once
// Installers: the units a context is composed from. An installer only adds bindings; it
// must not resolve, because the context has not finished installing when it runs.
//
// MonoInstaller is an installer that lives in a scene as a component, so a scene can carry
// its own composition (settings authored on the component). InstallerRegistry maps the
// plain installer names that scene content uses to factories; an unknown name is an error
// that names it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine::di {

class Container;

class Installer {
 public:
  virtual ~Installer() = default;
  virtual void InstallBindings(Container& container) = 0;
};

class MonoInstaller : public Component, public Installer {};

// An installer made from a function, for compositions written inline.
class FunctionInstaller final : public Installer {
 public:
  explicit FunctionInstaller(std::function<void(Container&)> install)
      : install_(std::move(install)) {}
  void InstallBindings(Container& container) override {
    if (install_) install_(container);
  }

 private:
  std::function<void(Container&)> install_;
};

// Process-wide, main thread only. Registering a name again replaces its factory.
class InstallerRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Installer>()>;

  static void Register(std::string name, Factory factory);
  template <class T>
  static void Register(std::string name) {
    Register(std::move(name), [] { return std::make_unique<T>(); });
  }
  static bool Contains(std::string_view name);
  // A new installer of that name; throws BindingError naming it when it is unknown.
  static std::unique_ptr<Installer> Create(std::string_view name);
};

}  // namespace engine::di
