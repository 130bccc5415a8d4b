#pragma once
// The one instance of each module class, for the whole process. GetModule creates a module
// on first request (and registers it for pause/resume/quit); InitializeModule runs its
// OnInitialize at most once per class, so managers sharing a module initialise it once.
// The cache owns the modules; nothing removes them (the tests' kit reset aside). Main thread.
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "Managers/Core/ManagerModule.h"

namespace Velunor {

class ManagerModuleCache {
 public:
  template <class T>
  static T* GetModule() {
    static_assert(std::is_base_of_v<ManagerModule, T>, "modules derive from ManagerModule");
    if (ManagerModule* existing = find(typeid(T))) return static_cast<T*>(existing);
    auto module = std::make_unique<T>();
    T* raw = module.get();
    store(typeid(T), std::move(module));
    return raw;
  }

  static void InitializeModule(ManagerModule* module);
  static bool IsInitialized(std::type_index moduleClass);

 private:
  static ManagerModule* find(std::type_index moduleClass);
  // Stores the new module, marks it not initialised and registers it with ManagersBehaviour.
  static void store(std::type_index moduleClass, std::unique_ptr<ManagerModule> module);
  // Back to the state at process start. Only the tests' support (a friend) calls it: the
  // application never restarts its kit.
  friend struct KitTestAccess;
  static void restoreInitialState();
};

}  // namespace Velunor
