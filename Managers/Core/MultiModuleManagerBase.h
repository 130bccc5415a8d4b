#pragma once
// A manager with one to three modules of one interface (analytics, tracking). The modules
// come from ManagerModuleCache in argument order; init() initialises each (once per module
// class) in list order, then runs the manager's own initialisation.
#include <memory>
#include <typeinfo>
#include <vector>

#include "Managers/Core/ManagerBase.h"
#include "Managers/Core/ManagerModuleCache.h"

namespace Velunor {

template <class T, class MT1>
class MultiModuleManagerBase : public ManagerBase<T> {
 public:
  // Owned by ManagerModuleCache; in Initialize's argument order.
  std::vector<MT1*> Modules;

  template <class... MTs>
  static T* Initialize() {
    static_assert(sizeof...(MTs) >= 1 && sizeof...(MTs) <= 3, "one to three module classes");
    static_assert((std::is_base_of_v<MT1, MTs> && ...), "module classes implement the interface");
    if (T* existing = ManagerBase<T>::Instance()) {
      ManagerBase<T>::installInstance(nullptr);  // logs the refusal
      return existing;
    }
    std::vector<MT1*> modules{static_cast<MT1*>(ManagerModuleCache::GetModule<MTs>())...};
    auto manager = std::make_unique<T>();
    T* raw = manager.get();
    ManagerBase<T>::installInstance(std::move(manager));
    raw->Modules.insert(raw->Modules.end(), modules.begin(), modules.end());
    ManagerBase<T>::runInit(*raw);
    return raw;
  }

  // The first module whose class is exactly MT2 (a subclass does not match), or nullptr.
  template <class MT2>
  MT2* GetModule() const {
    for (MT1* module : Modules)
      if (module && typeid(*module) == typeid(MT2)) return static_cast<MT2*>(module);
    return nullptr;
  }

 protected:
  void init() override {
    for (MT1* module : Modules) ManagerModuleCache::InitializeModule(module);
    ManagerBase<T>::init();
  }
};

}  // namespace Velunor
