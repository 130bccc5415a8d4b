#pragma once
// The kit's purchase service: forwards to its store module, and reports each purchase
// that succeeded to analytics (with the module's description of the product) right after
// the caller's callback, when the analytics manager runs. Failed and cancelled purchases
// are not reported. Not started by this application.
#include <memory>
#include <utility>

#include "Managers/Core/ModuleManagerBase.h"
#include "Managers/IAPManager/IAPModule.h"

namespace Velunor {

class IAPManager : public ModuleManagerBase<IAPManager, IAPModule> {
 public:
  bool Initialized() const { return Module->Initialized(); }
  void Purchase(IAPProduct product, IAPModule::PurchaseCallback callback = {});
  void Restore(IAPModule::RestoreCallback callback = {}) { Module->Restore(std::move(callback)); }
  IAPMetadata GetMetadata(IAPProduct product) { return Module->GetMetadata(product); }
  void Debug_ConsumeAllProducts() { Module->Debug_ConsumeAllProducts(); }
  std::shared_ptr<IAPListener> Listener() { return Module->GetListener(); }
};

}  // namespace Velunor
