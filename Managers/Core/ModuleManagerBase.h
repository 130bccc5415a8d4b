#pragma once
// A manager with one module. Initialize<MT2>() creates the manager, takes the one MT2
// module from ManagerModuleCache and runs init(), which initialises the module (once per
// module class) before the manager's own OnInitialize.
#include <memory>
#include <stdexcept>
#include <string>

#include "Managers/Core/ManagerBase.h"
#include "Managers/Core/ManagerModuleCache.h"

namespace Velunor {

template <class T, class MT1>
class ModuleManagerBase : public ManagerBase<T> {
 public:
  // The module; owned by ManagerModuleCache.
  MT1* Module = nullptr;

  template <class MT2>
  static T* Initialize() {
    static_assert(std::is_base_of_v<MT1, MT2>, "the module class must implement the interface");
    auto manager = std::make_unique<T>();
    T* raw = manager.get();
    if (!ManagerBase<T>::installInstance(std::move(manager))) return ManagerBase<T>::Instance();
    raw->Module = ManagerModuleCache::GetModule<MT2>();
    ManagerBase<T>::runInit(*raw);
    return raw;
  }

  // Module as an MT2; nullptr when there is no module. Asking for a class that the module
  // is not is a programming error: std::logic_error.
  template <class MT2>
  MT2* GetModule() const {
    if (!Module) return nullptr;
    if (auto* module = dynamic_cast<MT2*>(Module)) return module;
    throw std::logic_error(this->ToString() + ": the module " + Module->ToString() + " is not a " +
                           engine::TypeNames::Of<MT2>());
  }

 protected:
  void init() override {
    ManagerModuleCache::InitializeModule(Module);
    ManagerBase<T>::init();
  }
};

}  // namespace Velunor
